// What the runtime host lends to the control, window and menu built-ins,
// and to the other rows that find a window or send the main window a
// private message (posting an event, the wait cursor). They find it with
// `machine.service<ControlHost>()`; without one (a Machine outside the
// runtime) they give their failure values.
//
// Every operation is called on the VM thread and is carried out on the
// user-interface thread; it returns when that has finished.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantic {

// A text on its way into the platform. The platform reads a text up to its
// first zero character (its texts are NUL-terminated), so what follows a
// zero inside an applet's string is not part of it: the cut is made here,
// when the text is made, and every text a row hands to the ControlHost
// (window and item texts, message parameters, menu items, the fields of
// the creation record) travels as one of these.
class PlatformText {
 public:
  PlatformText() = default;
  explicit PlatformText(std::u16string_view text) : text_(text.substr(0, text.find(u'\0'))) {}

  const std::u16string& str() const { return text_; }
  std::u16string_view view() const { return text_; }
  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

 private:
  std::u16string text_;
};

// The record that control creation fills and passes with HM_CREATECONTROL.
struct ControlCreateRecord {
  static constexpr size_t kClassUnits = 256;
  static constexpr size_t kTextUnits = 1024;
  int32_t x = 0, y = 0, width = 0, height = 0;
  uint32_t style = 0;
  uint32_t extendedStyle = 0;
  int32_t parentId = 1;
  char16_t className[kClassUnits] = {};
  char16_t text[kTextUnits] = {};
};

// A private message to the main window. Pointers travel in their own typed
// fields, never in wParam or lParam.
struct PrivateMessage {
  int32_t number = 0;
  uint32_t wParam = 0;
  int32_t lParam = 0;
  const PlatformText* text = nullptr;     // HM_POPUPATPEN, HM_POPUPAT: the item text
  ControlCreateRecord* record = nullptr;  // HM_CREATECONTROL
};

// A window message to a window. A text parameter travels in its own field
// instead of as an address in wParam or lParam.
struct WindowMessage {
  int32_t number = 0;
  uint32_t wParam = 0;
  int32_t lParam = 0;
  const PlatformText* wText = nullptr;  // wParam is this text
  const PlatformText* lText = nullptr;  // lParam is this text
  // Where a message that reads out a text (WM_GETTEXT, LB_GETTEXT, ...)
  // writes it; null: nothing is written.
  std::u16string* reply = nullptr;
};

class ControlHost {
 public:
  virtual ~ControlHost() = default;

  // The handle of the window with this identifier, 0 for none.
  virtual uint32_t findWindowById(int32_t id) = 0;
  // The identifier of the window with this handle, 0 for none.
  virtual int32_t windowId(uint32_t window) = 0;
  // A private message to the main window (HM_CREATECONTROL and the others);
  // the window procedure's result.
  virtual int32_t sendPrivate(const PrivateMessage& message) = 0;
  // A window message to a window; its reply, 0 when there is no such window.
  virtual int32_t sendMessage(uint32_t window, const WindowMessage& message) = 0;
  // Shows or hides a window with a show command; non-zero if it was visible.
  virtual int32_t showWindow(uint32_t window, int32_t command) = 0;
  // Moves and sizes a window; non-zero on success.
  virtual int32_t moveWindow(uint32_t window, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  // Inserts an item into the applet menu; 0 when there is no menu bar or
  // the insertion fails.
  virtual int32_t insertMenuItem(uint32_t position, uint32_t flags, uint32_t command, const PlatformText& text) = 0;
  // A notice owned by the main window (text, caption, OK button).
  virtual void notice(std::u16string_view text, std::u16string_view caption) = 0;
};

}  // namespace vantic
