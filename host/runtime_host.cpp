/*
 * Carries out the Machine's and the ui built-ins' requests with the objects handed over in Parts.
 * Most requests run a lambda through bridge.call, which returns that lambda's result, so dialogs,
 * prompts and timers hand their answers back to the caller. portEvent queues a message directly on
 * the event input. synthesizeKey instead posts a lambda that has copied its values.
 */
#include "host/runtime_host.h"

#include <QRect>

#include "builtins/ui/window_messages.h"
#include "host/dialogs.h"
#include "host/instance_channel.h"
#include "host/main_window.h"
#include "host/state_records.h"
#include "host/ui_bridge.h"
#include "host/window_table.h"
#include "platform/device_files.h"
#include "platform/library_locator.h"
#include "vm/ref_string.h"

namespace vantic {

RuntimeHost::RuntimeHost(const Parts& parts) : p_(parts) {}

void RuntimeHost::showMessage(std::u16string_view text, std::u16string_view caption) {
  // Set before the notice opens, so Runtime::programEnded can tell that a failed load was already
  // explained.
  messageShown_ = true;
  // A null owner leaves the notice without a parent window.
  p_.bridge.call([&] { p_.dialogs.notice(text, caption, nullptr); });
}

std::string RuntimeHost::nativePath(std::u16string_view devicePath) { return p_.files.nativePath(devicePath); }

std::string RuntimeHost::locateLibrary(std::u16string_view name) {
  return locateExtensionLibrary(p_.files, p_.nativeAppletPath, name);
}

int32_t RuntimeHost::windowId(uint32_t window) { return p_.windows.idOf(window); }

void RuntimeHost::outOfMemoryNotice() {
  p_.bridge.call([&] {
    // The main window owns this notice, and the device screen is repainted at once after it
    // closes.
    p_.dialogs.notice(u"Program memory is low. Close some programs, then try again.", u"Out of Memory", &p_.window);
    p_.window.repaintNow();
  });
}

EventInput& RuntimeHost::events() { return p_.host.events; }

// Queued for the main window as message 12. A program waiting for any
// message wakes up for it; one waiting for a tap or a character does not.
void RuntimeHost::portEvent(uint32_t mask, int32_t handle) {
  QueuedMessage message;
  message.window = p_.window.handle();
  message.message = kSerialEventMessage;
  message.wParam = mask;
  message.lParam = handle;
  p_.host.events.queueMessage(message);
}

void RuntimeHost::sendCommand(int32_t command) {
  // Only the low 16 bits of the command reach wParam: 0x12345 becomes 0x2345. lParam is 0.
  p_.bridge.call([&] { p_.window.windowProc(p_.window.handle(), WM_COMMAND, uint32_t(uint16_t(command)), 0); });
}

void RuntimeHost::consoleInsert(std::u16string_view text) {
  // A headless run also writes the text to standard output with every CR removed, so "a\r\nb"
  // prints as "a\nb". The window console still receives the text.
  if (p_.options.headless) {
    std::string out = utf8FromUtf16(text);
    std::erase(out, '\r');
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }
  p_.bridge.call([&] { p_.window.consoleInsert(text); });
}

void RuntimeHost::consoleClear() {
  p_.bridge.call([&] { p_.window.consoleClear(); });
}

bool RuntimeHost::consoleVisible() { return p_.app.consoleVisible; }

DialogAnswer RuntimeHost::messageBox(const MessageRequest& request) {
  return p_.bridge.call([&] {
    // An ownerless box skips showing the window and the repaint that follows.
    if (request.ownerless) return p_.dialogs.ask(request, nullptr);
    p_.window.showForDialog();
    DialogAnswer answer = p_.dialogs.ask(request, &p_.window);
    p_.window.repaintNow();
    return answer;
  });
}

std::u16string RuntimeHost::prompt(std::u16string_view caption) {
  return p_.bridge.call([&] {
    const ScreenRect& r = p_.host.promptRect;
    // promptRect is in device coordinates. Its corner is converted to a global point so the prompt
    // opens over that part of the screen.
    QRect place(p_.window.devicePointToGlobal(r.x, r.y), QSize(r.width, r.height));
    std::u16string typed = p_.dialogs.prompt(caption, place, &p_.window);
    p_.window.repaintNow();
    return typed;
  });
}

std::u16string RuntimeHost::fileDialog(FileDialogKind kind, const std::vector<FileFilter>& filters) {
  return p_.bridge.call([&] {
    std::u16string path = p_.dialogs.chooseFile(kind, filters, &p_.window);
    p_.window.repaintNow();
    return path;
  });
}

void RuntimeHost::setAboutText(std::u16string_view text) {
  p_.bridge.call([&] { p_.window.setAboutText(text); });
}

void RuntimeHost::setTitle(std::u16string_view title) {
  p_.bridge.call([&] { p_.window.setTitle(title); });
}

bool RuntimeHost::activateOtherRuntime(std::u16string_view title) {
  // Without a channel there is no lookup, and the answer is false.
  return p_.channel && p_.channel->activateRuntimeTitled(title);
}

std::u16string RuntimeHost::appletPath() { return utf16FromUtf8(p_.options.appletPath); }
int32_t RuntimeHost::screenWidth() { return p_.options.screenWidth; }
int32_t RuntimeHost::screenHeight() { return p_.options.screenHeight; }

int32_t RuntimeHost::setTimer(uint32_t id, int32_t milliseconds) {
  return p_.bridge.call([&] { return p_.window.setTimer(id, milliseconds); });
}

int32_t RuntimeHost::killTimer(uint32_t id) {
  return p_.bridge.call([&] { return p_.window.killTimer(id); });
}

void RuntimeHost::synthesizeKey(uint8_t virtualKey, uint8_t scanCode, uint32_t flags, uint32_t) {
  MainWindow* window = &p_.window;
  // Bit 1 of the flags (value 2) marks a key release. Any other flags mean a press, and the last
  // argument is ignored.
  bool down = (flags & 2) == 0;
  p_.bridge.post([window, virtualKey, scanCode, down] { window->postKey(virtualKey, scanCode, down); });
}

}  // namespace vantic
