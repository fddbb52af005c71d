/*
 * Reads the editor's switches out of a command line: each bracketed switch found anywhere sets its
 * flag and is cut out, and the trimmed remainder is the file. parseEditorArguments first joins the
 * arguments with spaces.
 */
#include "editor/command_line.h"

namespace vantic::editor {

EditorCommandLine parseEditorCommandLine(QString text) {
  struct Switch {
    QLatin1String text;
    bool EditorCommandLine::*flag;
  };
  static const Switch kSwitches[] = {
      {QLatin1String("[-multisession]"), &EditorCommandLine::multisession},
      {QLatin1String("[-directbuild]"), &EditorCommandLine::directBuild},
      {QLatin1String("[-directrun]"), &EditorCommandLine::directRun},
  };
  EditorCommandLine line;
  for (const Switch& s : kSwitches) {
    // The match is a case-sensitive substring, and remove strips every copy, so "a.c [-directrun]"
    // gives directRun and the file "a.c".
    if (!text.contains(s.text)) continue;
    line.*s.flag = true;
    text.remove(s.text);
  }
  line.file = text.trimmed();
  return line;
}

EditorCommandLine parseEditorArguments(const QStringList& arguments) {
  return parseEditorCommandLine(arguments.join(QLatin1Char(' ')));
}

}  // namespace vantic::editor
