#include "host/runtime.h"

#include <unistd.h>

#include <thread>

#include <QApplication>

#include "builtins/all_builtins.h"
#include "builtins/system/serial_builtins.h"
#include "builtins/ui/window_messages.h"
#include "host/applet_shell.h"
#include "host/control_service.h"
#include "host/dialogs.h"
#include "host/input_script.h"
#include "host/instance_channel.h"
#include "host/main_window.h"
#include "host/runtime_host.h"
#include "host/surface_service.h"
#include "host/vm_thread.h"
#include "vm/ref_string.h"

namespace vantic {

Runtime::Runtime(StartupOptions options, std::vector<ScriptStep> inputSteps, const DeviceFiles& files,
                 std::string nativeAppletPath, std::vector<uint8_t> applet,
                 std::unique_ptr<DialogPresenter> dialogs)
    : options_(std::move(options)),
      inputSteps_(std::move(inputSteps)),
      files_(files),
      nativeAppletPath_(std::move(nativeAppletPath)),
      applet_(std::move(applet)),
      dialogs_(std::move(dialogs)),
      registry_(files) {
  app_.consoleRect = consoleRectangle(options_.screenWidth, options_.screenHeight);
}

Runtime::~Runtime() {
  // The VM thread must not outlive the records it uses; a run that has not
  // ended by now has been left by run(), which ends the process instead.
  if (vm_ && vm_->isRunning()) vm_->stop();
  // The watch reports to the runtime host, which goes before the Machine.
  shutDownSerialPorts(machine_);
  player_.reset();
  shell_.reset();
  channel_.reset();
  window_.reset();
}

bool Runtime::start() {
  auto title = [this] { return QString::fromStdU16String(app_.windowTitle); };
  auto raise = [this] {
    if (!window_) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
  };
  if (options_.shellMode && !options_.headless) {
    channel_ = std::make_unique<InstanceChannel>(title, raise);
    if (!channel_->claimShell()) return false;
  }

  window_ = std::make_unique<MainWindow>(
      MainWindow::Parts{options_, app_, host_, windows_, *dialogs_, machine_});
  QObject::connect(window_.get(), &MainWindow::shutDown, [this] { onShutDown(); });
  window_->setStopRequest([this] { return requestStop(); });
  window_->show();

  if (options_.shellMode) {
    shell_ = std::make_unique<AppletShell>(*window_, windows_, *dialogs_, files_, options_);
    window_->setShellHandlers([this] { shell_->build(); }, [this](int32_t command) { shell_->command(command); });
    bridge_.post([this] { window_->windowProc(window_->handle(), HM_STARTSHELL, 0, 0); });
  } else {
    channel_ = std::make_unique<InstanceChannel>(title, raise);
    channel_->listenAsRuntime();
    startApplet();
  }
  return true;
}

void Runtime::startApplet() {
  host_.promptRect = promptRectangle(app_.consoleRect);
  window_->createBackingSurface();
  // The window is painted before the program's first instruction: its
  // first event is this paint, and nothing the window system does later at
  // the first showing can wipe what the program draws.
  window_->firstPaint();
  runtimeHost_ = std::make_unique<RuntimeHost>(RuntimeHost::Parts{options_, nativeAppletPath_, files_, bridge_,
                                                                   *window_, host_, app_, windows_, *dialogs_,
                                                                   channel_.get()});
  machine_.setHost(runtimeHost_.get());
  machine_.setService<UiHost>(runtimeHost_.get());
  controls_ = std::make_unique<ControlService>(bridge_, *window_, windows_, *dialogs_);
  machine_.setService<ControlHost>(controls_.get());
  surfaces_ = std::make_unique<SurfaceService>(host_.drawing, bridge_, *window_);
  machine_.setService<DrawingSurface>(surfaces_.get());
  machine_.setService<DeviceFiles>(const_cast<DeviceFiles*>(&files_));
  if (registry_.openStatus() == RegistryStatus::kSuccess) machine_.setService<Registry>(&registry_);
  lendSystemHost();
  // A close request ends a wait on a message bus.
  busObjects_.stopWaitingWhen([this] { return machine_.halt.load(); });
  machine_.setService<BusObjects>(&busObjects_);
  mapSerialPorts();
  machine_.setService<PortMap>(&serialPorts_);
  machine_.setService<PortEventSink>(runtimeHost_.get());
  bindAllBuiltins(machine_.builtins());

  MainWindow* window = window_.get();
  vm_ = std::make_unique<VmThread>(
      machine_, host_.events.waits(), nativeAppletPath_, std::move(applet_),
      [this](bool success) { programEnded(success); },
      [this, window] { bridge_.post([window] { window->closeRequest(); }); });

  if (options_.headless || !options_.inputScript.empty()) {
    player_ = std::make_unique<ScriptPlayer>(*window_, host_.events, std::move(inputSteps_), options_.headless,
                                             [this] { giveUp(); }, [this] { return machine_.inExitHandler.load(); });
    player_->start();
  }
  vm_->start();
}

// A runtime an applet starts shares this one's screen, and its headless
// mode; the device root is added by the built-ins.
void Runtime::lendSystemHost() {
  systemHost_.programFolder = QCoreApplication::applicationDirPath().toStdString();
  systemHost_.headless = options_.headless;
  if (options_.screenWidth != 240 || options_.screenHeight != 320)
    systemHost_.runtimeOptions = {"--screen", std::to_string(options_.screenWidth) + "x" +
                                                  std::to_string(options_.screenHeight)};
  if (options_.headless) systemHost_.runtimeOptions.push_back("--headless");
  machine_.setService<SystemHost>(&systemHost_);
}

// The ports of --serial. A stand-in's path goes to standard error before the
// program starts, for the program that plays the device.
void Runtime::mapSerialPorts() {
  for (const StartupOptions::SerialMapping& mapping : options_.serialPorts) {
    std::u16string name = utf16FromUtf8(mapping.port);
    if (name.back() != u':') name += u':';
    if (mapping.target != "pty") {
      serialPorts_.set(name, PortDevice{mapping.target, nullptr});
      continue;
    }
    std::string error;
    std::shared_ptr<PortStandIn> standIn = PortStandIn::create(error);
    if (!standIn) {
      std::fprintf(stderr, "vnrun: %s for %s\n", error.c_str(), mapping.port.c_str());
      continue;
    }
    std::fprintf(stderr, "vnrun: %s is the pseudo-terminal %s\n", utf8FromUtf16(name).c_str(),
                 standIn->devicePath().c_str());
    serialPorts_.set(name, PortDevice{"", standIn});
  }
  std::fflush(stderr);
}

// The close protocol's question: is an applet running that should stop
// first? The program is told to halt and the close request is queued for it
// (event code 4); it then runs its exit handler and closes again. The halt
// flag is set before the entry is queued: the other way round, a program
// could take the entry and go back to waiting before the flag was set, and
// the close would be lost.
bool Runtime::requestStop() {
  if (!vm_) return false;
  return vm_->whileRunning([this] {
    if (machine_.halt.exchange(true)) return false;
    machine_.closePending = true;
    QueuedMessage close;
    close.window = window_->handle();
    close.message = kCloseRequestMessage;
    host_.events.queueMessage(close);
    std::this_thread::yield();
    return true;
  });
}

// VM thread, after the program and its exit handler.
void Runtime::programEnded(bool success) {
  if (!success && runtimeHost_ && !runtimeHost_->messageShown())
    std::fprintf(stderr, "vnrun: cannot load the applet %s\n", options_.appletPath.c_str());
  if (options_.headless) bridge_.post([this] { window_->cleanUp(); });
}

void Runtime::onShutDown() {
  // The background port watch ends before the window goes, without an event.
  shutDownSerialPorts(machine_);
  bridge_.close();
  shutDown_ = true;
  status_ = 0;
  if (options_.headless && vm_) {
    if (vm_->programEnded()) {
      status_ = vm_->succeeded() ? 0 : 1;
    } else {
      std::fprintf(stderr, "vnrun: the runtime was closed while the applet was still running\n");
      status_ = 2;
    }
  }
  if (!saveScreenshot() && status_ == 0) status_ = 1;
  QCoreApplication::exit(status_);
}

// --screenshot: the window's picture (its client area, at the device's own
// size) as the run left it.
bool Runtime::saveScreenshot() {
  if (options_.screenshot.empty() || !window_) return true;
  QImage shot;
  {
    std::lock_guard lock(host_.drawing.surfaceLock);
    shot = host_.drawing.picture.copy(host_.drawing.client());
  }
  if (shot.save(QString::fromStdString(options_.screenshot), "PNG")) return true;
  std::fprintf(stderr, "vnrun: cannot write the screenshot %s\n", options_.screenshot.c_str());
  return false;
}

void Runtime::giveUp() {
  if (!options_.headless) return;  // in a window the user decides
  std::fflush(stdout);
  std::fprintf(stderr, "vnrun: the applet did not end within 3 seconds after its window was closed\n");
  std::fflush(stderr);
  ::_exit(2);
}

int Runtime::run() {
  if (!start()) return 0;
  int status = QApplication::exec();
  if (shutDown_) status = status_;
  // A program that has ended leaves its thread at once (what follows on it
  // only queues calls): ~Runtime joins it. A program still blocked (or
  // busy) on the VM thread is not waited for; the process ends without it.
  if (vm_ && vm_->isRunning() && !vm_->programEnded()) {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
  }
  return status;
}

}  // namespace vantic
