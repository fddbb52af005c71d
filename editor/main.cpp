// vnedit: the editor for Vantic sources. It builds them through the compiler
// component and runs the applets with vnrun.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "editor/editor_app.h"
#include "platform/device_files.h"
#include "platform/pooled_threads/pooled_threads_wait.h"

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt ends the process on a fatal error (a display it cannot open, say); say
// so plainly and exit with status 1 instead of aborting.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "vnedit: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    ::_exit(1);
  }
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths:"))) return;
  if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  // A relative device root is made absolute once, before any thread runs:
  // the editor and the runtimes and viewers it starts (from other folders
  // too) then use the same folder.
  if (const char* root = std::getenv("VANTIC_ROOT"); root && *root)
    ::setenv("VANTIC_ROOT", vantic::DeviceFiles::absoluteRoot(root).c_str(), 1);
  previousHandler = qInstallMessageHandler(messageHandler);
  vantic::PooledThreadsWait pooledThreads;  // goes after the application
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vnedit"));
  QApplication::setApplicationDisplayName(QStringLiteral("Vantic Editor"));
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  vantic::editor::EditorApplication editor(arguments, QApplication::applicationDirPath());
  int status = editor.start();
  if (status >= 0) return status;
  return app.exec();
}
