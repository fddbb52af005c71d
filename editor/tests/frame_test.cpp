// The main window with the real compiler component: the document commands,
// Build and Run, the error jump, Multifile Mode, the function list, Function
// Help, the Preference dialog and the enabling rules.
#include <signal.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCheckBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QStatusBar>

#include "editor/ce_doc.h"
#include "editor/ce_frame.h"
#include "editor/ce_view.h"
#include "editor/compiler_binding.h"
#include "editor/dialogs.h"
#include "editor/tests/editor_fixture.h"
#include "editor/texts.h"
#include "platform/device_files.h"
#include "platform/registry.h"

namespace vantic::editor {
namespace {

using testing::readBytes;
using testing::utf16File;
using testing::writeBytes;

// A program that builds, with CRLF line ends as the editor's files have. The build and run cases
// use it.
const QString kGood = "void main() {\r\n  con_write_line(\"hi\");\r\n}\r\n";

// Members are initialised in declaration order: the device root comes first, then the DeviceFiles,
// Registry and EditorSettings built on it. The frame is declared last, so it is destroyed before
// the compiler and settings it refers to.
class FrameTest : public ::testing::Test {
 protected:
  FrameTest() {
    // EXPECT rather than ASSERT, so the frame is still made and every failing case names the
    // missing library.
    EXPECT_TRUE(compiler.load(QCoreApplication::applicationDirPath())) << "libvncomp.so not found";
    makeFrame();
  }
  // The frame owns the ScriptedPrompts. prompts points at them only while that frame lives, and
  // each call replaces both.
  void makeFrame() {
    auto scripted = std::make_unique<testing::ScriptedPrompts>();
    prompts = scripted.get();
    frame = std::make_unique<ceFrame>(compiler, settings, files, std::move(scripted));
    frame->show();
  }
  ceView& view() { return frame->view(); }
  ceDoc& doc() { return frame->doc(); }
  QString docs(const QString& name) { return device.documents(name); }

  testing::TempDevice device;
  DeviceFiles files{device.root().toStdString()};
  Registry registry{files};
  EditorSettings settings{registry};
  CompilerBinding compiler;
  testing::ScriptedPrompts* prompts = nullptr;
  std::unique_ptr<ceFrame> frame;
};

// Each case starts a new, untitled document. Save then asks for a name, applies the naming rules
// and writes FF FE followed by UTF-16LE.
TEST_F(FrameTest, SaveNamesAnUntitledDocumentByTheRules) {
  struct Case {
    QString chosen, written;
  };
  const Case cases[] = {
      {"game", "game.vn"},
      {"level.", "level.vn"},
      {"notes.txt", "notes.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.toStdString());
    doc().newDocument();
    view().setPlainText("int x;");
    prompts->files = {docs(c.chosen)};
    EXPECT_TRUE(doc().save());
    EXPECT_EQ(prompts->fileRequests.back().title, "Save Source");
    EXPECT_EQ(doc().path(), docs(c.written));
    EXPECT_EQ(readBytes(docs(c.written)), utf16File("int x;"));
    EXPECT_FALSE(doc().modified());
  }
  // A device path with a doubled backslash loses one.
  doc().newDocument();
  view().setPlainText("int y;");
  // In C++ source this is the text \\My Documents\dev. One backslash is removed, ".vn" is added,
  // and the device path maps to the native file under the root. The recent list stores that native
  // path.
  prompts->files = {"\\\\My Documents\\dev"};
  EXPECT_TRUE(doc().save());
  EXPECT_EQ(doc().path(), docs("dev.vn"));
  EXPECT_EQ(doc().recentFiles().first(), docs("dev.vn"));
}

// Answering No to the overwrite question makes Save As fail. The old bytes stay, and the document
// stays untitled.
TEST_F(FrameTest, OverwriteQuestionGuardsExistingFiles) {
  writeBytes(docs("old.vn"), "keep");
  view().setPlainText("new");
  prompts->files = {docs("old.vn")};
  prompts->answers = {Answer::No};
  EXPECT_FALSE(doc().saveAs());
  EXPECT_EQ(prompts->messages.back().text, "Do you want to overwrite file \"" + docs("old.vn") + "\"? ");
  EXPECT_EQ(readBytes(docs("old.vn")), "keep");
  EXPECT_TRUE(doc().path().isEmpty());

  prompts->files = {docs("old.vn")};
  // With Yes the file is replaced. The file queue is now empty, so the next chooseFile returns
  // nothing and counts as a cancel.
  prompts->answers = {Answer::Yes};
  EXPECT_TRUE(doc().saveAs());
  EXPECT_EQ(readBytes(docs("old.vn")), utf16File("new"));
  // Save As cancelled leaves the path as it was.
  EXPECT_FALSE(doc().saveAs());
  EXPECT_EQ(doc().path(), docs("old.vn"));
}

// Opening "int main()", which has no mark, gives the same text. Saving it writes the two-byte mark
// plus 10 characters of two bytes each: 22 bytes.
TEST_F(FrameTest, OpenConvertsAnsiAndSaveWritesUtf16) {
  writeBytes(docs("plain.vn"), "int main()");
  prompts->files = {docs("plain.vn")};
  doc().open();
  EXPECT_EQ(view().toPlainText(), "int main()");
  // The filter is given as description|pattern pairs, each ending with '|'.
  EXPECT_EQ(prompts->fileRequests.back().filter, "Vantic Files (*.vn)|*.vn|All Documents (*.*)|*.*|");
  EXPECT_TRUE(doc().save());
  EXPECT_EQ(readBytes(docs("plain.vn")).size(), 2 + 2 * 10);

  // A device path opens too, whatever its case.
  EXPECT_TRUE(doc().openPath("\\MY DOCUMENTS\\plain.vn"));
  EXPECT_EQ(doc().path(), docs("plain.vn"));

  // A file that cannot be read leaves the document as it was.
  view().setPlainText("unsaved work");
  EXPECT_FALSE(doc().openPath(docs("missing.vn")));
  EXPECT_EQ(view().toPlainText(), "unsaved work");
  EXPECT_EQ(doc().path(), docs("plain.vn"));
}

// The recent list is newest first with &1, &2 accelerators: b was opened last, so it comes first,
// and triggering the second item reopens a.
TEST_F(FrameTest, RecentFilesReopenAndForgetWhatIsGone) {
  writeBytes(docs("a.vn"), utf16File("a"));
  writeBytes(docs("b.vn"), utf16File("b"));
  ASSERT_TRUE(doc().openPath(docs("a.vn")));
  ASSERT_TRUE(doc().openPath(docs("b.vn")));
  QList<QAction*> items = frame->recentFileItems();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), "&1 " + docs("b.vn"));
  EXPECT_EQ(items[1]->text(), "&2 " + docs("a.vn"));
  items[1]->trigger();
  EXPECT_EQ(view().toPlainText(), "a");
  EXPECT_EQ(doc().path(), docs("a.vn"));

  // A recent file that has gone fails to open. The current document stays, and the entry is
  // dropped from the document's list, from the settings and from the menu.
  QFile::remove(docs("b.vn"));
  frame->openRecent(docs("b.vn"));
  EXPECT_EQ(doc().path(), docs("a.vn"));
  EXPECT_EQ(doc().recentFiles(), QStringList({docs("a.vn")}));
  EXPECT_EQ(settings.recentFiles(), QStringList({docs("a.vn")}));
  EXPECT_EQ(frame->recentFileItems().size(), 1);
}

// Export writes one byte per character and no mark: "abc" is 3 bytes. The box and file dialog
// texts are checked word for word.
TEST_F(FrameTest, ExportAndImportAscii) {
  view().setPlainText("abc");
  prompts->files = {docs("out.txt")};
  doc().exportAscii();
  EXPECT_EQ(readBytes(docs("out.txt")), "abc");
  EXPECT_EQ(prompts->messages.back().text, "Done! Exported file " + docs("out.txt") + " in ASCII Format.");
  EXPECT_EQ(prompts->fileRequests.back().title, "Export ASCII Format");

  // Import into a titled document keeps its path; Save then overwrites it.
  writeBytes(docs("t.vn"), utf16File("old"));
  ASSERT_TRUE(doc().openPath(docs("t.vn")));
  // The lone E9 byte at the end is not valid UTF-8, so the import falls back to Windows-1252,
  // where it reads as é.
  writeBytes(docs("in.txt"), "imported\xE9");
  prompts->files = {docs("in.txt")};
  doc().importAscii();
  EXPECT_EQ(view().toPlainText(), QString::fromUtf16(u"imported\u00E9"));
  // The imported text counts as unmodified, and the document keeps the path of the file it
  // replaced.
  EXPECT_FALSE(doc().modified());
  EXPECT_EQ(doc().path(), docs("t.vn"));
  doc().save();
  EXPECT_EQ(readBytes(docs("t.vn")), utf16File(QString::fromUtf16(u"imported\u00E9")));
}

// The document is changed after opening, so Build first saves it, then builds the .app beside it.
// Exactly one box is shown, and its caption is checked verbatim.
TEST_F(FrameTest, BuildSavesBuildsAndSaysSo) {
  writeBytes(docs("game.vn"), utf16File(kGood));
  ASSERT_TRUE(doc().openPath(docs("game.vn")));
  view().moveCursor(QTextCursor::End);
  view().insertPlainText("// changed\r\n");
  EXPECT_TRUE(frame->build());
  EXPECT_TRUE(QFile::exists(docs("game.app")));
  EXPECT_FALSE(doc().modified());  // auto-save wrote it first
  // mid(2) drops the FF FE mark, leaving just the UTF-16LE bytes of the added line to search for.
  EXPECT_TRUE(readBytes(docs("game.vn")).contains(utf16File("// changed").mid(2)));
  EXPECT_EQ(frame->messageText(), "Build Successful");
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_EQ(prompts->messages[0].caption, "DEdarezi");
  EXPECT_EQ(prompts->messages[0].text, "Build Successful");
}

TEST_F(FrameTest, BuildErrorShowsTheBoxAndJumpsToTheLine) {
  writeBytes(docs("bad.vn"), utf16File("void main() {\r\n  int a;\r\n  a = ;\r\n}\r\n"));
  ASSERT_TRUE(doc().openPath(docs("bad.vn")));
  EXPECT_FALSE(frame->build());
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_EQ(prompts->messages[0].caption, "Build Error");
  QStringList parts = prompts->messages[0].text.split('\n');
  ASSERT_EQ(parts.size(), 3);
  EXPECT_EQ(parts[0], "Problem @ File " + docs("bad.vn") + " Line 3");
  EXPECT_EQ(parts[1], "------------");
  EXPECT_FALSE(parts[2].isEmpty());
  EXPECT_EQ(frame->messageText(), "build failed");
  EXPECT_EQ(doc().path(), docs("bad.vn"));
  EXPECT_EQ(view().currentLine(), 3);
  EXPECT_EQ(view().markedErrorLine(), 3);
  EXPECT_FALSE(QFile::exists(docs("bad.app")));
}

TEST_F(FrameTest, ErrorInAnIncludedFileOpensThatFile) {
  writeBytes(docs("lib/util.vh"), utf16File("int twice(int x) {\r\n  return x * 2;\r\n}\r\nvoid broken() {\r\n  int a;\r\n  a = ;\r\n}\r\n"));
  writeBytes(docs("main.vn"), utf16File("#include \"lib/util.vh\"\r\nvoid main() {\r\n}\r\n"));
  ASSERT_TRUE(doc().openPath(docs("main.vn")));
  view().moveCursor(QTextCursor::End);
  view().insertPlainText("// edited");
  EXPECT_FALSE(frame->build());
  EXPECT_TRUE(readBytes(docs("main.vn")).endsWith(utf16File("// edited").mid(2)));  // saved first
  EXPECT_EQ(doc().path(), docs("lib/util.vh"));
  EXPECT_TRUE(view().toPlainText().startsWith("int twice"));
  EXPECT_EQ(view().currentLine(), 6);
  EXPECT_TRUE(prompts->messages[0].text.startsWith("Problem @ File " + docs("lib/util.vh") + " Line 6"));
}

// No file name is queued, so the Save dialog is cancelled. The build then fails with a Build Error
// box, and the unsaved text stays in the view.
TEST_F(FrameTest, UntitledBuildAsksForANameAndACancelStillBuildsNothing) {
  view().setPlainText(kGood);
  EXPECT_FALSE(frame->build());  // the Save dialog was cancelled
  ASSERT_FALSE(prompts->fileRequests.empty());
  EXPECT_EQ(prompts->fileRequests[0].title, "Save Source");
  ASSERT_FALSE(prompts->messages.empty());
  EXPECT_EQ(prompts->messages.back().caption, "Build Error");
  EXPECT_EQ(view().fileText(), kGood);  // the text is still there
}

// appletStarted carries vnrun's process number. Signal 0 only checks that the process exists, and
// SIGTERM ends it so it does not outlive the case.
TEST_F(FrameTest, RunStartsTheAppletInVnrun) {
  writeBytes(docs("hello.vn"), utf16File(kGood));
  ASSERT_TRUE(doc().openPath(docs("hello.vn")));
  qint64 started = -1;
  QObject::connect(frame.get(), &ceFrame::appletStarted, [&](qint64 pid) { started = pid; });
  EXPECT_TRUE(frame->run());
  ASSERT_GT(started, 0) << "vnrun beside the tests was not started";
  EXPECT_TRUE(prompts->messages.empty());  // no success box for Run
  EXPECT_EQ(::kill(pid_t(started), 0), 0);
  ::kill(pid_t(started), SIGTERM);
}

// x is never declared, so the build fails. Run shows the build error and then "Failed to launch",
// and appletStarted is never sent, so started stays -1.
TEST_F(FrameTest, FailedRunSaysFailedToLaunch) {
  writeBytes(docs("oops.vn"), utf16File("void main() {\r\n  x = 1;\r\n}\r\n"));
  ASSERT_TRUE(doc().openPath(docs("oops.vn")));
  qint64 started = -1;
  QObject::connect(frame.get(), &ceFrame::appletStarted, [&](qint64 pid) { started = pid; });
  EXPECT_FALSE(frame->run());
  EXPECT_EQ(prompts->texts().size(), 2);
  EXPECT_EQ(prompts->messages[0].caption, "Build Error");
  EXPECT_EQ(prompts->messages[1].text, "Failed to launch");
  EXPECT_EQ(started, -1);
}

// Turning the mode on asks for the file holding main(). Build then compiles that file rather than
// the open one, and turning the mode off clears the main file again.
TEST_F(FrameTest, MultifileModeBuildsTheMainFile) {
  writeBytes(docs("m/main.vn"), utf16File(kGood));
  writeBytes(docs("m/other.vn"), utf16File("int helper() {\r\n  return 1;\r\n}\r\n"));
  ASSERT_TRUE(doc().openPath(docs("m/other.vn")));
  prompts->files = {docs("m/main.vn")};
  frame->toggleMultifileMode();
  EXPECT_EQ(prompts->fileRequests.back().title, "Select File with main() function");
  EXPECT_TRUE(frame->multifileMode());
  EXPECT_TRUE(frame->action(Command::kMultifileMode)->isChecked());
  EXPECT_TRUE(frame->build());
  EXPECT_TRUE(QFile::exists(docs("m/main.app")));
  EXPECT_FALSE(QFile::exists(docs("m/other.app")));
  frame->toggleMultifileMode();
  EXPECT_FALSE(frame->multifileMode());
  EXPECT_FALSE(frame->action(Command::kMultifileMode)->isChecked());
  EXPECT_TRUE(frame->mainFile().isEmpty());
}

TEST_F(FrameTest, FunctionListPopsUpAndGoesToTheChosenFunction) {
  QStringList lines;
  for (int i = 1; i <= 30; ++i) lines.append("// filler");
  lines[4] = "void draw() {";
  lines[5] = "}";
  lines[19] = "void main() {";
  lines[20] = "}";
  view().setFileText(lines.join("\r\n"));
  QStringList shown;
  prompts->onPopup = [&](QMenu& menu) -> QAction* {
    QAction* pick = nullptr;
    for (QAction* a : menu.actions()) {
      shown.append(a->isSeparator() ? "---" : a->text());
      if (a->text() == "main") pick = a;
    }
    return pick;
  };
  frame->showFunctionList();
  EXPECT_EQ(shown, QStringList({"draw", "main"}));
  EXPECT_EQ(prompts->popupPosition, frame->mapToGlobal(QPoint(0, 25)));
  EXPECT_EQ(view().currentLine(), 20);
}

// Offset 2 is inside con_write_line, which has help. The launcher is replaced to record addresses:
// each is a device help path with an anchor, and returning 0 brings no message.
TEST_F(FrameTest, FunctionHelpOnlyForDocumentedBuiltins) {
  view().setFileText("con_write_line(my_value);");
  view().pickWordAt(2);
  EXPECT_EQ(view().pickedWord(), "con_write_line");
  EXPECT_TRUE(frame->action(Command::kFunctionHelp)->isEnabled());
  QStringList addresses;
  frame->setHelpLauncher([&](const QString& address) {
    addresses.append(address);
    return qint64(0);  // as when no viewer is installed: not reported
  });
  frame->functionHelp();
  frame->showDocumentation();
  EXPECT_EQ(addresses, QStringList({"\\windows\\vnhelp.htp#con_write_line", "\\windows\\vnhelp.htp#Main-Contents"}));
  EXPECT_TRUE(prompts->messages.empty());

  // "con_write_line(" is 15 characters, so offset 15 picks my_value. It has no help, so the
  // command is disabled, and calling it anyway shows "no documentation".
  view().pickWordAt(15);
  EXPECT_EQ(view().pickedWord(), "my_value");
  EXPECT_FALSE(frame->action(Command::kFunctionHelp)->isEnabled());
  frame->functionHelp();
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_EQ(prompts->messages[0].text, "no documentation");
}

// With an empty view, every command in the list is disabled; one character enables them all. Exit
// is never gated on text.
TEST_F(FrameTest, CommandsNeedTextAndRestWhileBuilding) {
  const int textCommands[] = {Command::kBuild, Command::kRun,          Command::kMultifileMode, Command::kGoto,
                              Command::kFind,  Command::kFindNext,     Command::kFunctionList,  Command::kExportAscii};
  for (int command : textCommands) EXPECT_FALSE(frame->action(command)->isEnabled()) << command;
  view().setPlainText("x");
  for (int command : textCommands) EXPECT_TRUE(frame->action(command)->isEnabled()) << command;
  EXPECT_TRUE(frame->action(Command::kExit)->isEnabled());
}

// The progress receiver runs while the build is going. buildDisabled is a running AND, so a single
// call that sees Build or Exit enabled makes it false for good. After the build, Build is enabled
// again.
TEST_F(FrameTest, ProgressTextsReachTheStatusBarWhileBuilding) {
  writeBytes(docs("p.vn"), utf16File(kGood));
  ASSERT_TRUE(doc().openPath(docs("p.vn")));
  QStringList seen;
  bool buildDisabled = true;
  compiler.setProgressReceiver([&](const QString& text) {
    seen.append(text);
    buildDisabled = buildDisabled && !frame->action(Command::kBuild)->isEnabled() &&
                    !frame->action(Command::kExit)->isEnabled();
  });
  EXPECT_TRUE(frame->build());
  EXPECT_FALSE(seen.isEmpty());
  EXPECT_TRUE(buildDisabled);
  EXPECT_TRUE(frame->action(Command::kBuild)->isEnabled());
}

// Returning true accepts the dialog, so its changes reach the frame, the view and the stored
// settings.
TEST_F(FrameTest, PreferenceDialogWritesTheSettingsBack) {
  view().setPlainText("x");
  prompts->onDialog = [](QDialog& dialog) {
    auto* preference = dynamic_cast<PreferenceDialog*>(&dialog);
    if (!preference) return false;
    preference->sizes()->setCurrentText("12");
    preference->tabs()->setCurrentText("5");
    preference->autoSave()->setChecked(false);
    preference->statusBar()->setChecked(false);
    return true;
  };
  frame->editPreferences();
  EXPECT_FALSE(frame->preferences().autoSave);
  EXPECT_FALSE(frame->statusBar()->isVisible());
  EXPECT_EQ(view().viewSettings().fontSize, 12);
  EXPECT_EQ(view().viewSettings().tabSize, 5);
  EXPECT_FALSE(settings.autoSave());
  EXPECT_FALSE(settings.statusBar());
  // Font and tabs are stored when the view goes, and a new window reads
  // them, without its status bar.
  frame.reset();
  EXPECT_EQ(settings.view().fontSize, 12);
  makeFrame();
  EXPECT_EQ(view().viewSettings().tabSize, 5);
  EXPECT_FALSE(frame->statusBar()->isVisible());

  // Closed any other way, the dialog changes nothing.
  prompts->onDialog = [](QDialog& dialog) {
    if (auto* preference = dynamic_cast<PreferenceDialog*>(&dialog)) preference->tabs()->setCurrentText("2");
    return false;
  };
  frame->editPreferences();
  EXPECT_EQ(view().viewSettings().tabSize, 5);
}

// The CRLF ends become one character each in the document. The selection 4..8 is "main", which is
// offered in place of the earlier "previous". The next match starts after "int main;" and a
// newline at 10, and the one after that at 10 + 7 + 1 = 18.
TEST_F(FrameTest, FindDialogRemembersOrRestoresTheText) {
  view().setFileText("int main;\r\nmain();\r\nmain");
  view().findData().text = "previous";
  QTextCursor select(view().document());
  select.setPosition(4);
  select.setPosition(8, QTextCursor::KeepAnchor);
  view().setTextCursor(select);
  prompts->onDialog = [](QDialog& dialog) {
    auto* find = dynamic_cast<FindDialog*>(&dialog);
    if (!find) return false;
    EXPECT_EQ(find->textEdit()->text(), "main");
    find->matchCase()->setChecked(true);
    find->findNextPressed();
    return find->result() == QDialog::Accepted;
  };
  frame->find();
  EXPECT_EQ(view().textCursor().selectionStart(), 10);
  frame->findNext();
  EXPECT_EQ(view().textCursor().selectionStart(), 18);

  // An empty text cannot confirm the dialog; a cancel restores the text.
  prompts->onDialog = [](QDialog& dialog) {
    auto* find = dynamic_cast<FindDialog*>(&dialog);
    find->textEdit()->clear();
    find->findNextPressed();
    return find->result() == QDialog::Accepted;
  };
  select.setPosition(0);
  select.setPosition(3, QTextCursor::KeepAnchor);  // "int" is offered
  view().setTextCursor(select);
  frame->find();
  EXPECT_EQ(view().findData().text, "main");
}

// replaceAll reports 3 replacements, and a single undo brings back all of them.
TEST_F(FrameTest, ReplaceAllIsOneUndoStep) {
  view().setPlainText("a b a b a");
  prompts->onDialog = [](QDialog& dialog) {
    auto* replace = dynamic_cast<ReplaceDialog*>(&dialog);
    replace->findEdit()->setText("a");
    replace->replaceEdit()->setText("xy");
    EXPECT_EQ(replace->replaceAll(), 3);
    return false;
  };
  frame->replace();
  EXPECT_EQ(view().toPlainText(), "xy b xy b xy");
  view().undo();
  EXPECT_EQ(view().toPlainText(), "a b a b a");
}

// The About text has a fixed layout: a time stamp line, a blank line, the heading rule and the
// editor's version line.
TEST_F(FrameTest, AboutShowsTheComponentVersion) {
  QStringList lines = aboutLines(compiler.version());
  ASSERT_GE(lines.size(), 4);
  EXPECT_TRUE(lines[0].startsWith("Build Time Stamp["));
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "__About:____________________________________________________");
  EXPECT_EQ(lines[3], "Vantic Editor v: 2.00");
}

}  // namespace
}  // namespace vantic::editor
