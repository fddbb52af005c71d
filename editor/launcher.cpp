/*
 * Starts the companion programs vnrun and vnhelp as detached processes, looking first beside this
 * executable and then on the search path. Each start returns the new process id, or 0 when the
 * program is not found, the help command line is too long, or the start fails.
 */
#include "editor/launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vantic::editor {
namespace {

// The platform's help command line held at most 520 characters, terminator
// included.
constexpr qsizetype kHelpCommandLimit = 519;

qint64 startDetached(const QString& program, const QStringList& arguments) {
  if (program.isEmpty()) return 0;
  qint64 pid = 0;
  return QProcess::startDetached(program, arguments, QString(), &pid) ? pid : 0;
}

}  // namespace

QString findCompanionProgram(const QString& name) {
  QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
  QFileInfo info(beside);
  // Only an executable regular file beside the program counts; otherwise findExecutable searches
  // the path and gives an empty string when nothing is found, which startDetached turns into 0.
  if (info.isFile() && info.isExecutable()) return beside;
  return QStandardPaths::findExecutable(name);
}

qint64 startApplet(const QString& appletPath) {
  return startDetached(findCompanionProgram(QStringLiteral("vnrun")), {appletPath});
}

qint64 startHelpViewer(const QString& address) {
  QString commandLine = QStringLiteral("file:") + address;
  // The length counted includes the "file:" prefix.
  if (commandLine.size() > kHelpCommandLimit) return 0;
  return startDetached(findCompanionProgram(QStringLiteral("vnhelp")), {commandLine});
}

}  // namespace vantic::editor
