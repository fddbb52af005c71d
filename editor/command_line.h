// The editor's command line: free text in which three switches may stand
// anywhere; what is left, trimmed, names the file to open.
#pragma once

#include <QString>
#include <QStringList>

namespace vantic::editor {

struct EditorCommandLine {
  bool multisession = false;  // "[-multisession]": no single-instance check
  bool directBuild = false;   // "[-directbuild]": build the file after start-up
  bool directRun = false;     // "[-directrun]": build and run it (wins over directBuild)
  QString file;               // empty: a new, empty document
};

// Switches are plain, case-sensitive substrings, brackets included; every
// occurrence is removed.
EditorCommandLine parseEditorCommandLine(QString text);
// The program's arguments joined by single spaces, as one command line.
EditorCommandLine parseEditorArguments(const QStringList& arguments);

}  // namespace vantic::editor
