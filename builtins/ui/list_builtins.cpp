// List boxes and combo boxes: each row sends one message to the control
// that its identifier names and returns the reply (LB_ERR = CB_ERR = -1).
#include <algorithm>

#include "builtins/ui/control_builtins.h"
#include "builtins/ui/control_host.h"
#include "builtins/ui/control_messages.h"
#include "vm/machine.h"

namespace vantic {
namespace {

// The control's reply; LB_ERR (= CB_ERR) when no window has the identifier,
// since 0 would read as the first item or an empty list.
int32_t sendTo(Machine& m, int32_t id, const WindowMessage& message) {
  ControlHost* h = m.service<ControlHost>();
  uint32_t window = h ? h->findWindowById(id) : 0;
  return window ? h->sendMessage(window, message) : LB_ERR;
}

// (id)
template <int32_t Message>
void idOnly(Machine& m, Value& result, int, Value* args) {
  result.setInt(sendTo(m, args[0].asInt(), {Message}));
}

// (id, index)
template <int32_t Message>
void idIndex(Machine& m, Value& result, int, Value* args) {
  result.setInt(sendTo(m, args[0].asInt(), {Message, uint32_t(args[1].asInt())}));
}

// (id, text): the text in lParam.
template <int32_t Message>
void idText(Machine& m, Value& result, int, Value* args) {
  PlatformText text(args[1].textView());
  WindowMessage message{Message};
  message.lText = &text;
  result.setInt(sendTo(m, args[0].asInt(), message));
}

// (id, index or start, text)
template <int32_t Message>
void idIndexText(Machine& m, Value& result, int, Value* args) {
  PlatformText text(args[2].textView());
  WindowMessage message{Message, uint32_t(args[1].asInt())};
  message.lText = &text;
  result.setInt(sendTo(m, args[0].asInt(), message));
}

// (id, index) -> the item's text: its length first; -1 (or no window)
// gives "", else the text read into a buffer of length + 1.
template <int32_t LengthMessage, int32_t TextMessage>
void itemText(Machine& m, Value& result, int, Value* args) {
  ControlHost* h = m.service<ControlHost>();
  uint32_t window = h ? h->findWindowById(args[0].asInt()) : 0;
  std::u16string text;
  if (window) {
    uint32_t index = uint32_t(args[1].asInt());
    int32_t length = h->sendMessage(window, {LengthMessage, index});
    if (length >= 0) {
      WindowMessage get{TextMessage, index};
      get.reply = &text;
      h->sendMessage(window, get);
      if (text.size() > size_t(length)) text.resize(size_t(length));
    }
  }
  result.setString(text);
}

constexpr BuiltinBinding kBindings[] = {
    {"ctl_list_add", idText<LB_ADDSTRING>},
    {"ctl_list_count", idOnly<LB_GETCOUNT>},
    {"ctl_list_delete", idIndex<LB_DELETESTRING>},
    {"ctl_list_insert", idIndexText<LB_INSERTSTRING>},
    {"ctl_list_clear", idOnly<LB_RESETCONTENT>},
    {"ctl_list_get_sel", idOnly<LB_GETCURSEL>},
    {"ctl_list_set_sel", idIndex<LB_SETCURSEL>},
    {"ctl_list_get_text", itemText<LB_GETTEXTLEN, LB_GETTEXT>},
    {"ctl_list_find", idIndexText<LB_FINDSTRING>},
    {"ctl_combo_add", idText<CB_ADDSTRING>},
    {"ctl_combo_count", idOnly<CB_GETCOUNT>},
    {"ctl_combo_delete", idIndex<CB_DELETESTRING>},
    {"ctl_combo_insert", idIndexText<CB_INSERTSTRING>},
    {"ctl_combo_clear", idOnly<CB_RESETCONTENT>},
    {"ctl_combo_get_sel", idOnly<CB_GETCURSEL>},
    {"ctl_combo_set_sel", idIndex<CB_SETCURSEL>},
    {"ctl_combo_get_text", itemText<CB_GETLBTEXTLEN, CB_GETLBTEXT>},
    {"ctl_combo_find", idIndexText<CB_FINDSTRING>},
    {"ctl_combo_select", idIndexText<CB_SELECTSTRING>},
};

}  // namespace

std::span<const BuiltinBinding> listBuiltins() { return kBindings; }

}  // namespace vantic
