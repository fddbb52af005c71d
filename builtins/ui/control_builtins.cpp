// Creating and destroying controls; buttons, window texts, focus, geometry
// and the general message send.
#include "builtins/ui/control_builtins.h"

#include <algorithm>

#include "builtins/ui/control_host.h"
#include "builtins/ui/control_messages.h"
#include "builtins/ui/window_messages.h"
#include "vm/machine.h"

namespace vantic {
namespace {

// Null outside the runtime; every row below then returns its failure value without sending
// anything.
ControlHost* host(Machine& m) { return m.service<ControlHost>(); }

// Copies at most `units - 1` code units and terminates the field.
template <size_t N>
void copyField(char16_t (&field)[N], const PlatformText& text) {
  // Keeps room for the terminating zero: a 300-unit class name fills 255 units of the 256-unit
  // field, with the zero at index 255. PlatformText has already cut the text at its first zero.
  size_t n = std::min(text.size(), N - 1);
  std::copy_n(text.view().begin(), n, field);
  field[n] = 0;
}

void create(Machine& m, Value& result, Value* args, int32_t parentId) {
  // -1 is what remains for a missing host, a reserved identifier or an identifier already in use.
  result.setInt(-1);
  ControlHost* h = host(m);
  if (!h) return;
  int32_t id = args[8].asInt();
  if (id == 0 || id == 1) {
    h->notice(u"Window ID 0 and 1 are reserved for MainWindow and Console WIndow", u"Error CreateCtrl");
    return;
  }
  // An identifier already in use fails silently with -1, unlike the reserved ones, which also show
  // a notice.
  if (h->findWindowById(id)) return;
  // One record for the process, filled only here on the VM thread.
  ControlCreateRecord& record = m.state<ControlCreateRecord>();
  copyField(record.className, PlatformText(args[0].textView()));
  copyField(record.text, PlatformText(args[1].textView()));
  // Every field is written on each call, so nothing from an earlier creation is passed on; style
  // bits are reinterpreted as unsigned.
  record.style = uint32_t(args[2].asInt());
  record.extendedStyle = uint32_t(args[3].asInt());
  record.x = args[4].asInt();
  record.y = args[5].asInt();
  record.width = args[6].asInt();
  record.height = args[7].asInt();
  record.parentId = parentId;
  PrivateMessage message;
  message.number = HM_CREATECONTROL;
  // The identifier travels in wParam and the record through its own pointer field; the result is
  // the main window procedure's reply.
  message.wParam = uint32_t(id);
  message.record = &record;
  result.setInt(h->sendPrivate(message));
}

void ctlCreate(Machine& m, Value& result, int, Value* args) { create(m, result, args, kMainWindowId); }
// The parent comes from the tenth argument; ctlCreate uses the main window instead.
void ctlCreateChild(Machine& m, Value& result, int, Value* args) { create(m, result, args, args[9].asInt()); }

// Returns 0 without a host, which callers cannot tell apart from a reply of 0.
int32_t sendPrivate(Machine& m, int32_t number, uint32_t wParam = 0, int32_t lParam = 0) {
  ControlHost* h = host(m);
  if (!h) return 0;
  PrivateMessage message;
  message.number = number;
  message.wParam = wParam;
  message.lParam = lParam;
  return h->sendPrivate(message);
}

void ctlDestroy(Machine& m, Value& result, int, Value* args) {
  // Without a host the result is 0 and nothing is sent.
  result.setInt(host(m) ? sendPrivate(m, HM_DESTROYCONTROL, uint32_t(args[0].asInt())) : 0);
}

void ctlDestroyRange(Machine& m, Value& result, int, Value* args) {
  // The first identifier goes in wParam and the second in lParam; the result is 0 whatever the
  // main window replies.
  sendPrivate(m, HM_DESTROYCONTROLRANGE, uint32_t(args[0].asInt()), args[1].asInt());
  result.setInt(0);
}

// A message to the window an applet identifier names; 0 when it names none.
int32_t sendTo(Machine& m, int32_t id, WindowMessage message) {
  ControlHost* h = host(m);
  // With no host, `window` stays 0 and `h` is never dereferenced.
  uint32_t window = h ? h->findWindowById(id) : 0;
  return window ? h->sendMessage(window, message) : 0;
}

void ctlSetCheck(Machine& m, Value& result, int, Value* args) {
  // The check state is the second argument as given, e.g. BST_CHECKED.
  result.setInt(sendTo(m, args[0].asInt(), {BM_SETCHECK, uint32_t(args[1].asInt())}));
}

void ctlGetCheck(Machine& m, Value& result, int, Value* args) {
  result.setInt(sendTo(m, args[0].asInt(), {BM_GETCHECK}));
}

void winGetText(Machine& m, Value& result, int, Value* args) {
  ControlHost* h = host(m);
  uint32_t window = h ? h->findWindowById(args[0].asInt()) : 0;
  std::u16string text;
  if (window) {
    // One unit more than the length leaves room for the terminating zero; a negative length is
    // clamped, so the buffer asked for is 1. The text lands in `text` through `reply`, and stays
    // empty when there is no window.
    int32_t length = h->sendMessage(window, {WM_GETTEXTLENGTH});
    WindowMessage get{WM_GETTEXT, uint32_t(std::max(length, 0) + 1)};
    get.reply = &text;
    h->sendMessage(window, get);
  }
  result.setString(text);
}

void winSetText(Machine& m, Value& result, int, Value* args) {
  // Cut at the first zero; it lives on the stack until sendTo returns.
  PlatformText text(args[1].textView());
  WindowMessage set{WM_SETTEXT};
  set.lText = &text;
  result.setInt(sendTo(m, args[0].asInt(), set));
}

void ctlSetFocus(Machine& m, Value& result, int, Value* args) {
  result.setInt(-1);
  ControlHost* h = host(m);
  uint32_t window = h ? h->findWindowById(args[0].asInt()) : 0;
  if (!window) return;
  // The window's handle goes in wParam; the reply, the previously focused handle, is turned back
  // into an identifier, 0 when nothing had focus.
  uint32_t previous = uint32_t(sendPrivate(m, HM_SETFOCUS, window));
  result.setInt(previous ? h->windowId(previous) : 0);
}

void ctlGetFocus(Machine& m, Value& result, int, Value*) {
  ControlHost* h = host(m);
  // No host or no focused window both give 0.
  uint32_t focus = h ? uint32_t(sendPrivate(m, HM_GETFOCUS)) : 0;
  result.setInt(focus ? h->windowId(focus) : 0);
}

void winShow(Machine& m, Value& result, int, Value* args) {
  ControlHost* h = host(m);
  uint32_t window = h ? h->findWindowById(args[0].asInt()) : 0;
  // The show command is passed as it is; the result is non-zero when the window was visible.
  result.setInt(window ? h->showWindow(window, args[1].asInt()) : 0);
}

void winMove(Machine& m, Value& result, int, Value* args) {
  ControlHost* h = host(m);
  uint32_t window = h ? h->findWindowById(args[0].asInt()) : 0;
  result.setInt(window ? h->moveWindow(window, args[1].asInt(), args[2].asInt(), args[3].asInt(), args[4].asInt())
                       : 0);
}

void winHandle(Machine& m, Value& result, int, Value* args) {
  ControlHost* h = host(m);
  // The platform handle itself, not an identifier; 0 when no window has that identifier or there
  // is no host.
  result.setInt(h ? int32_t(h->findWindowById(args[0].asInt())) : 0);
}

// A ctl_send parameter by its value type: an int as it is, a character
// zero-extended, a string as a text. Any other type cannot be passed.
bool passParameter(const Value& value, uint32_t& number, PlatformText& text, const PlatformText*& textField) {
  // For a string only the text field is set; `number` keeps its previous value, 0 here.
  switch (value.type()) {
    case vtInt: number = uint32_t(value.asInt()); return true;
    case vtChar: number = value.asChar(); return true;
    case vtString:
      text = PlatformText(value.textView());
      textField = &text;
      return true;
    default: return false;
  }
}

void ctlSend(Machine& m, Value& result, int, Value* args) {
  // The message number is the second argument; the window comes from the first.
  WindowMessage message{args[1].asInt()};
  // lParam goes through an unsigned local because passParameter fills a uint32_t, and is cast into
  // the signed field afterwards.
  uint32_t lParam = 0;
  PlatformText wText, lText;
  if (!passParameter(args[2], message.wParam, wText, message.wText) ||
      !passParameter(args[3], lParam, lText, message.lText)) {
    result.setInt(0);
    return;
  }
  message.lParam = int32_t(lParam);
  // No reply buffer: a message that would write through a string parameter
  // writes nothing.
  result.setInt(sendTo(m, args[0].asInt(), message));
}

constexpr BuiltinBinding kBindings[] = {
    {"ctl_create", ctlCreate},
    {"ctl_create_child", ctlCreateChild},
    {"ctl_destroy", ctlDestroy},
    {"ctl_destroy_range", ctlDestroyRange},
    {"ctl_set_check", ctlSetCheck},
    {"ctl_get_check", ctlGetCheck},
    {"win_get_text", winGetText},
    {"win_set_text", winSetText},
    {"ctl_set_focus", ctlSetFocus},
    {"ctl_get_focus", ctlGetFocus},
    {"win_show", winShow},
    {"win_move", winMove},
    {"win_handle", winHandle},
    {"ctl_send", ctlSend},
};

}  // namespace

// A view of the static table; the table lives for the whole program.
std::span<const BuiltinBinding> controlBuiltins() { return kBindings; }

}  // namespace vantic
