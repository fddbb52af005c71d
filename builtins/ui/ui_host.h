// What the runtime host lends to the console, dialog, event and application
// built-ins: its windows, dialogs, console, timers and input. The built-ins
// find it with `machine.service<UiHost>()`; without one (a Machine outside
// the runtime) they do nothing and give their failure values.
//
// Every operation is called on the VM thread. Operations that touch windows
// run on the user-interface thread and return when it has finished.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/ui/event_input.h"

namespace vantic {

enum class DialogAnswer { Failed, Ok, Cancel, Yes, No };
enum class MessageIcon { None, Information, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

struct MessageRequest {
  std::u16string text;
  std::u16string caption;
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
  // Shown on its own rather than owned by the main window.
  bool ownerless = false;
};

struct FileFilter {
  std::u16string description;
  std::u16string pattern;  // one or more patterns separated by ";"
};

enum class FileDialogKind { Open, Save };

class UiHost : public EventWindows {
 public:
  // Input shared with the user-interface thread.
  virtual EventInput& events() = 0;

  // WM_COMMAND with this command to the main window, as a menu would send it.
  virtual void sendCommand(int32_t command) = 0;
  // Windows are found and private messages sent through the ControlHost.

  // The console: text inserted at its caret, cleared, and its last
  // requested visibility.
  virtual void consoleInsert(std::u16string_view text) = 0;
  virtual void consoleClear() = 0;
  virtual bool consoleVisible() = 0;

  // Modal dialogs owned by the main window (shown first).
  virtual DialogAnswer messageBox(const MessageRequest& request) = 0;
  // The prompt dialog: the text typed, at most 1023 characters.
  virtual std::u16string prompt(std::u16string_view caption) = 0;
  // The chosen path, or empty when cancelled.
  virtual std::u16string fileDialog(FileDialogKind kind, const std::vector<FileFilter>& filters) = 0;

  // Application state.
  virtual void setAboutText(std::u16string_view text) = 0;
  virtual void setTitle(std::u16string_view title) = 0;
  // Looks for another runtime whose window carries this title; when there is
  // one, brings it to the front and returns true.
  virtual bool activateOtherRuntime(std::u16string_view title) = 0;
  virtual std::u16string appletPath() = 0;
  virtual int32_t screenWidth() = 0;
  virtual int32_t screenHeight() = 0;

  // Timers on the main window; results are non-zero on success.
  virtual int32_t setTimer(uint32_t id, int32_t milliseconds) = 0;
  virtual int32_t killTimer(uint32_t id) = 0;

  // A key stroke into this runtime's own window (flags: 2 = key up).
  virtual void synthesizeKey(uint8_t virtualKey, uint8_t scanCode, uint32_t flags, uint32_t extra) = 0;
};

}  // namespace vantic
