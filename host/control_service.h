// The control, window and menu family's way into the host: each call comes
// from the VM thread and is carried out by the main window on the
// user-interface thread.
#pragma once

#include "builtins/ui/control_host.h"

namespace vantic {

class DialogPresenter;
class MainWindow;
class UiBridge;
class WindowTable;

class ControlService : public ControlHost {
 public:
  ControlService(UiBridge& bridge, MainWindow& window, WindowTable& windows, DialogPresenter& dialogs)
      : bridge_(bridge), window_(window), windows_(windows), dialogs_(dialogs) {}

  uint32_t findWindowById(int32_t id) override;
  int32_t windowId(uint32_t window) override;
  int32_t sendPrivate(const PrivateMessage& message) override;
  int32_t sendMessage(uint32_t window, const WindowMessage& message) override;
  int32_t showWindow(uint32_t window, int32_t command) override;
  int32_t moveWindow(uint32_t window, int32_t x, int32_t y, int32_t width, int32_t height) override;
  int32_t insertMenuItem(uint32_t position, uint32_t flags, uint32_t command, const PlatformText& text) override;
  void notice(std::u16string_view text, std::u16string_view caption) override;

 private:
  UiBridge& bridge_;
  MainWindow& window_;
  WindowTable& windows_;
  DialogPresenter& dialogs_;
};

}  // namespace vantic
