/*
 * Carries each control, window and menu request to the main window through the bridge's call,
 * which hands back the main window's result. The two identifier lookups go straight to the window
 * table and do not use the bridge.
 */
#include "host/control_service.h"

#include "host/dialogs.h"
#include "host/main_window.h"
#include "host/ui_bridge.h"
#include "host/window_table.h"

namespace vantic {

uint32_t ControlService::findWindowById(int32_t id) { return windows_.findById(id); }

int32_t ControlService::windowId(uint32_t window) { return windows_.idOf(window); }

int32_t ControlService::sendPrivate(const PrivateMessage& message) {
  return bridge_.call([&] { return window_.privateMessage(message); });
}

int32_t ControlService::sendMessage(uint32_t window, const WindowMessage& message) {
  return bridge_.call([&] { return window_.sendMessage(window, message); });
}

int32_t ControlService::showWindow(uint32_t window, int32_t command) {
  return bridge_.call([&] { return window_.showWindow(window, command); });
}

int32_t ControlService::moveWindow(uint32_t window, int32_t x, int32_t y, int32_t width, int32_t height) {
  return bridge_.call([&] { return window_.moveWindow(window, x, y, width, height); });
}

int32_t ControlService::insertMenuItem(uint32_t position, uint32_t flags, uint32_t command,
                                       const PlatformText& text) {
  return bridge_.call([&] { return window_.insertMenuItem(position, flags, command, text.view()); });
}

void ControlService::notice(std::u16string_view text, std::u16string_view caption) {
  // The notice is one bridge call. The window is first readied for a dialog, then the dialog is
  // shown with the main window passed to it, and the window is repainted right after.
  bridge_.call([&] {
    window_.showForDialog();
    dialogs_.notice(text, caption, &window_);
    window_.repaintNow();
  });
}

}  // namespace vantic
