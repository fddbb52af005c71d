// The editor's own texts and numbers: command identifiers, window titles,
// message texts. Every text the user sees is defined here once.
#pragma once

#include <QString>

namespace vantic::editor {

// Command identifiers of the menus, the command bar and the accelerators.
namespace Command {
// Each value names one command and no two values are equal. Menus, the command bar and
// accelerators use the same number for the same action.
inline constexpr int kNew = 57600;
inline constexpr int kOpen = 57601;
inline constexpr int kSave = 57603;
inline constexpr int kSaveAs = 57604;
inline constexpr int kRecentFile = 57616;
inline constexpr int kExit = 57665;
inline constexpr int kUndo = 57643;
inline constexpr int kCut = 57635;
inline constexpr int kCopy = 57634;
inline constexpr int kPaste = 57637;
inline constexpr int kReplace = 57641;
inline constexpr int kSelectAll = 57642;
inline constexpr int kAbout = 57664;
inline constexpr int kHelp = 57670;
inline constexpr int kBuild = 32772;
inline constexpr int kMultifileMode = 32774;
inline constexpr int kPreference = 32775;
inline constexpr int kGoto = 32776;
inline constexpr int kFind = 32778;
inline constexpr int kFindNext = 32779;
inline constexpr int kRun = 32784;
inline constexpr int kFunctionList = 32787;
inline constexpr int kExportAscii = 32790;
inline constexpr int kDocumentation = 32793;
inline constexpr int kFunctionHelp = 32794;
inline constexpr int kImportAscii = 32796;
inline constexpr int kFunctionListButton = 32797;
}  // namespace Command

namespace Text {
// This name also appears in the registry key that the settings are stored under.
inline const QString kAppName = QStringLiteral("DEdarezi");
inline const QString kWindowTitle = QStringLiteral("Vantic Editor");
// Each filter is a description and a pattern separated by a bar. The filter for all documents ends
// with a trailing bar.
inline const QString kSourceFilter = QStringLiteral("Vantic Files (*.vn)|*.vn");
inline const QString kTextFilter = QStringLiteral("Plain Text File (*.txt)|*.txt");
inline const QString kAllFilesFilter = QStringLiteral("All Documents (*.*)|*.*|");
// The device-style help path used when no other one is stored.
inline const QString kHelpPath = QStringLiteral("\\windows\\vnhelp.htp");
inline const QString kMainContents = QStringLiteral("#Main-Contents");

inline const QString kLoadingCompiler = QStringLiteral("Loading compiler");
// Shown once when the component is missing or exports only some of its entry points. The status
// text then stays at kLoadingCompiler.
inline const QString kMissingCompiler =  // string 61215
    QStringLiteral("Missing compiler module, please reinstall Vantic Development tool");
// A %1 or %2 in these texts is filled with QString::arg.
inline const QString kOverwrite = QStringLiteral("Do you want to overwrite file \"%1\"? ");  // 61209
inline const QString kExported = QStringLiteral("Done! Exported file %1 in ASCII Format.");  // 61213
inline const QString kSaveChanges = QStringLiteral("Save changes to %1?");
inline const QString kUntitled = QStringLiteral("Untitled");
inline const QString kCannotOpen = QStringLiteral("Cannot open %1:\n%2");
inline const QString kCannotSave = QStringLiteral("Cannot save %1:\n%2");
inline const QString kTooLarge = QStringLiteral("%1 is too large to open in the editor.");

inline const QString kBuildSuccessful = QStringLiteral("Build Successful");
inline const QString kBuildFailed = QStringLiteral("build failed");  // string 67
inline const QString kBuildError = QStringLiteral("Build Error");
inline const QString kProblemAt = QStringLiteral("Problem @ File %1 Line %2");  // string 57
inline const QString kProblemRule = QStringLiteral("\n------------\n");
inline const QString kFailedToLaunch = QStringLiteral("Failed to launch");
inline const QString kNoDocumentation = QStringLiteral("no documentation");  // string 69
inline const QString kRuntimeMissing = QStringLiteral("vnrun not found: install it beside vnedit or on PATH");
inline const QString kSelectMainFile = QStringLiteral("Select File with main() function");
// Shown when Goto is asked for a line past the last one. The caret then goes to the last line.
inline const QString kExceedLength = QStringLiteral("exceed file's length");
// The status-bar text for the caret's line, counted from 1.
inline const QString kLineIndicator = QStringLiteral("Ln:%1");
}  // namespace Text

}  // namespace vantic::editor
