// One run of vnrun after the command line was read: the process-wide
// records, the main window, and either the VM thread with the applet or the
// applet shell.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "builtins/system/system_host.h"
#include "host/input_script.h"
#include "host/state_records.h"
#include "host/startup_options.h"
#include "host/ui_bridge.h"
#include "host/window_table.h"
#include "platform/automation/dbus/bus_objects.h"
#include "platform/device_files.h"
#include "platform/port_names.h"
#include "platform/registry.h"
#include "vm/machine.h"

namespace vantic {

class AppletShell;
class ControlService;
class DialogPresenter;
class InstanceChannel;
class MainWindow;
class RuntimeHost;
class ScriptPlayer;
class SurfaceService;
class VmThread;

class Runtime {
 public:
  // `options` has been decided by the command line and the applet's header;
  // `nativeAppletPath` is the file to run and `applet` its bytes;
  // `inputSteps` the input script the command line named. Both were read
  // once, at start.
  Runtime(StartupOptions options, std::vector<ScriptStep> inputSteps, const DeviceFiles& files,
          std::string nativeAppletPath, std::vector<uint8_t> applet, std::unique_ptr<DialogPresenter> dialogs);
  ~Runtime();

  // Creates the main window and starts the VM thread or the shell. False
  // when the process should end at once (a shell is already open).
  bool start();
  // start(), the message loop, and the exit status. When the applet's
  // program is still running at the end the process ends here without
  // waiting for it; a program that has ended has its thread joined.
  int run();

  // The exit status chosen at shut-down (headless: 0, 1 or 2; else 0).
  int status() const { return status_; }
  bool shutDown() const { return shutDown_; }

  MainWindow* window() const { return window_.get(); }
  Machine& machine() { return machine_; }
  HostState& host() { return host_; }
  RuntimeApp& app() { return app_; }
  WindowTable& windows() { return windows_; }
  VmThread* vmThread() const { return vm_.get(); }
  AppletShell* shell() const { return shell_.get(); }
  RuntimeHost* runtimeHost() const { return runtimeHost_.get(); }
  const StartupOptions& options() const { return options_; }

 private:
  void startApplet();
  void lendSystemHost();
  void mapSerialPorts();
  bool requestStop();
  void programEnded(bool success);
  void onShutDown();
  void giveUp();
  bool saveScreenshot();

  StartupOptions options_;
  std::vector<ScriptStep> inputSteps_;  // handed to the script player at start
  const DeviceFiles& files_;
  std::string nativeAppletPath_;
  std::vector<uint8_t> applet_;  // handed to the VM thread at start
  std::unique_ptr<DialogPresenter> dialogs_;
  Registry registry_;
  SystemHost systemHost_;
  DbusObjects busObjects_;
  PortMap serialPorts_;  // before the Machine: its ports may use the stand-ins
  Machine machine_;
  RuntimeApp app_;
  HostState host_;
  WindowTable windows_;
  UiBridge bridge_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<InstanceChannel> channel_;
  std::unique_ptr<AppletShell> shell_;
  std::unique_ptr<RuntimeHost> runtimeHost_;
  std::unique_ptr<ControlService> controls_;
  std::unique_ptr<SurfaceService> surfaces_;
  std::unique_ptr<VmThread> vm_;
  std::unique_ptr<ScriptPlayer> player_;
  int status_ = 0;
  bool shutDown_ = false;
};

}  // namespace vantic
