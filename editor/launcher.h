// Starting other programs without waiting for them: the runtime for a built
// applet (what opening an ".app" does), and the help viewer.
#pragma once

#include <QString>

namespace vantic::editor {

// The program `name` beside this one, else on PATH; empty when neither.
QString findCompanionProgram(const QString& name);

// Starts vnrun with the applet path as its one argument. The process number,
// or 0 when vnrun could not be started.
qint64 startApplet(const QString& appletPath);

// Starts vnhelp with "file:" followed by `address` (a help file path with an
// optional "#" anchor). A missing viewer is not an error worth a message.
qint64 startHelpViewer(const QString& address);

}  // namespace vantic::editor
