// The host that the Machine and the ui built-ins talk to: message boxes,
// device paths and extension libraries for the Machine; windows, console,
// dialogs, timers and input for the built-ins. Calls arrive on the VM
// thread and are carried out on the user-interface thread.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>

#include "builtins/system/serial_watch.h"
#include "builtins/ui/ui_host.h"
#include "host/startup_options.h"
#include "vm/machine_host.h"

namespace vantic {

class DeviceFiles;
class DialogPresenter;
class InstanceChannel;
class MainWindow;
class UiBridge;
class WindowTable;
struct HostState;
struct RuntimeApp;

class RuntimeHost : public MachineHost, public UiHost, public PortEventSink {
 public:
  struct Parts {
    const StartupOptions& options;
    const std::string& nativeAppletPath;
    const DeviceFiles& files;
    UiBridge& bridge;
    MainWindow& window;
    HostState& host;
    RuntimeApp& app;
    WindowTable& windows;
    DialogPresenter& dialogs;
    InstanceChannel* channel;  // null: no other runtime can be found
  };
  explicit RuntimeHost(const Parts& parts);

  // True once a runtime message box was shown (so a failed run explained itself).
  bool messageShown() const { return messageShown_; }

  // MachineHost
  void showMessage(std::u16string_view text, std::u16string_view caption) override;
  std::string nativePath(std::u16string_view devicePath) override;
  std::string locateLibrary(std::u16string_view name) override;

  // EventWindows
  int32_t windowId(uint32_t window) override;
  void outOfMemoryNotice() override;

  // UiHost
  EventInput& events() override;
  void sendCommand(int32_t command) override;
  void consoleInsert(std::u16string_view text) override;
  void consoleClear() override;
  bool consoleVisible() override;
  DialogAnswer messageBox(const MessageRequest& request) override;
  std::u16string prompt(std::u16string_view caption) override;
  std::u16string fileDialog(FileDialogKind kind, const std::vector<FileFilter>& filters) override;
  void setAboutText(std::u16string_view text) override;
  void setTitle(std::u16string_view title) override;
  bool activateOtherRuntime(std::u16string_view title) override;
  std::u16string appletPath() override;
  int32_t screenWidth() override;
  int32_t screenHeight() override;
  int32_t setTimer(uint32_t id, int32_t milliseconds) override;
  int32_t killTimer(uint32_t id) override;
  void synthesizeKey(uint8_t virtualKey, uint8_t scanCode, uint32_t flags, uint32_t extra) override;

  // PortEventSink
  void portEvent(uint32_t mask, int32_t handle) override;

 private:
  Parts p_;
  std::atomic<bool> messageShown_{false};
};

}  // namespace vantic
