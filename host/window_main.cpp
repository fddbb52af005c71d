// vnrun-window: the runtime with its window system. vnrun starts it in
// its own place for every run that may show or touch a window: it runs a
// compiled applet in its window, or shows the applet shell.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QFileInfo>

#include "host/applet_catalog.h"
#include "host/applet_probe.h"
#include "host/dialogs.h"
#include "host/input_script.h"
#include "host/legacy_runtime.h"
#include "host/runtime.h"
#include "host/startup_options.h"
#include "platform/device_files.h"
#include "platform/help_file.h"
#include "platform/install_layout.h"
#include "platform/pooled_threads/pooled_threads_wait.h"
#include "vm/ref_string.h"

namespace {

using namespace vantic;

QtMessageHandler previousHandler = nullptr;

// Qt ends the process on a fatal error (a display it cannot open, say); say
// so plainly and exit with status 1 instead of aborting.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "vnrun: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    ::_exit(1);
  }
  // Qt's note that it picked a default runtime folder is noise in our output.
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths:"))) return;
  if (previousHandler) previousHandler(type, context, message);
}

bool haveDisplay() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::unique_ptr<DialogPresenter> makeDialogs(const StartupOptions& options, const DeviceFiles& files) {
  if (options.headless)
    return std::make_unique<AnsweredDialogs>(parseAnswerList(std::getenv("VANTIC_ANSWERS")), stderr);
  return std::make_unique<WindowDialogs>(files);
}

// The program that the user started: vnrun passes its own path as the first
// argument when it hands a run over to this one.
QString startedProgram(const char* first) {
  QString given = QString::fromLocal8Bit(first);
  if (given.startsWith(u'/') && QFileInfo(given).isFile()) return given;
  return QCoreApplication::applicationFilePath();
}

// Headless shell: the applets it would list, one display name a line.
int listApplets(const DeviceFiles& files) {
  for (const CatalogEntry& entry : scanApplets(files))
    std::printf("%s\n", utf8FromUtf16(displayName(entry.devicePath)).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  StartupOptions options;
  if (std::optional<int> status = takeCommandLine(argc, argv, options)) return *status;
  if (options.headless) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  } else if (!haveDisplay()) {
    return startFailure("no display to show a window on (DISPLAY is not set); use --headless to run without one");
  }
  std::vector<ScriptStep> inputSteps;
  if (!options.inputScript.empty()) {
    std::string error;
    if (!readInputScript(options.inputScript, inputSteps, error)) return startFailure(error);
  }

  DeviceFiles files(options.deviceRoot);
  if (!files.ready()) return startFailure("cannot create the device root " + files.root());
  // The device gets the help file that came with this runtime.
  placeHelpFile(files, runningProgramFolder());
  // Code loaded into this process (automation servers registering
  // themselves) and programs it starts use the same device root. Set
  // before any other thread runs.
  ::setenv("VANTIC_ROOT", files.root().c_str(), 1);

  previousHandler = qInstallMessageHandler(messageHandler);
  // --zoom scales the whole window, controls and fonts included, while
  // applets keep their own coordinates. Programs this runtime starts do not
  // inherit the factor.
  if (options.zoom > 1) ::setenv("QT_SCALE_FACTOR", std::to_string(options.zoom).c_str(), 1);
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  PooledThreadsWait pooledThreads;  // goes after the application
  QApplication application(qtArgc, qtArgv);
  if (options.zoom > 1) ::unsetenv("QT_SCALE_FACTOR");
  application.setApplicationName(QStringLiteral("vnrun"));

  std::string nativeApplet = appletFileOfPath(options.appletPath, files);
  std::vector<uint8_t> appletBytes = readAppletBytes(nativeApplet);
  AppletProbe probe = probeApplet(appletBytes);
  auto dialogs = makeDialogs(options, files);
  switch (probe.kind) {
    case AppletKind::Legacy:
      handOverToLegacyRuntime(startedProgram(argv[0]), options.appletPath, *dialogs);
      return 0;
    case AppletKind::Current: {
      WindowModeFlags flags = windowModeFlags(probe.windowMode);
      options.shellMode = false;
      options.menuBarEnabled = flags.menuBar;
      options.fullScreen = flags.fullScreen;
      break;
    }
    case AppletKind::None:
      // A window shows the shell instead; a headless run says why nothing ran.
      if (options.headless && !options.appletPath.empty())
        return startFailure(options.appletPath + " is not an applet (no such file, not a regular file, or not a compiled applet)");
      if (options.headless) return listApplets(files);
      break;
  }
  Runtime runtime(options, std::move(inputSteps), files, nativeApplet, std::move(appletBytes), std::move(dialogs));
  return runtime.run();
}
