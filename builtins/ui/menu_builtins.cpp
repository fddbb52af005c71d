// The menu bar, the applet menu (the File drop-down) and pop-up menus.
#include "builtins/ui/control_builtins.h"
#include "builtins/ui/control_host.h"
#include "builtins/ui/control_messages.h"
#include "builtins/ui/window_messages.h"
#include "vm/machine.h"

namespace vantic {
namespace {

// Returns 0 when the Machine has no ControlHost.
int32_t sendPrivate(Machine& m, PrivateMessage message) {
  ControlHost* h = m.service<ControlHost>();
  return h ? h->sendPrivate(message) : 0;
}

void menuShowBar(Machine& m, Value& result, int, Value*) {
  sendPrivate(m, {HM_SHOWMENUBAR});
  // The result is always 0, whatever the host replies.
  result.setInt(0);
}

void menuHideBar(Machine& m, Value& result, int, Value*) {
  sendPrivate(m, {HM_HIDEMENUBAR});
  result.setInt(0);
}

void menuInsert(Machine& m, Value& result, int, Value* args) {
  ControlHost* h = m.service<ControlHost>();
  // The first argument is not used; arguments 1 to 4 go to the host.
  result.setInt(h ? h->insertMenuItem(uint32_t(args[1].asInt()), uint32_t(args[2].asInt()),
                                      uint32_t(args[3].asInt()), PlatformText(args[4].textView()))
                  : 0);
}

void menuDelete(Machine& m, Value& result, int, Value* args) {
  // The third argument becomes wParam and the second becomes lParam.
  result.setInt(sendPrivate(m, {HM_DELETEMENUITEM, uint32_t(args[2].asInt()), args[1].asInt()}));
}

void menuPopup(Machine& m, Value& result, int, Value* args) {
  PlatformText items(args[0].textView());
  // lParam carries the item text's length in code units, and the text itself goes along by
  // pointer.
  result.setInt(sendPrivate(m, {HM_POPUPATPEN, 0, int32_t(items.size()), &items}));
}

void menuPopupAt(Machine& m, Value& result, int, Value* args) {
  PlatformText items(args[0].textView());
  // The two coordinates are packed into lParam by makeLong.
  result.setInt(sendPrivate(m, {HM_POPUPAT, 0, makeLong(args[1].asInt(), args[2].asInt()), &items}));
}

constexpr BuiltinBinding kBindings[] = {
    {"menu_show_bar", menuShowBar},
    {"menu_hide_bar", menuHideBar},
    {"menu_insert", menuInsert},
    {"menu_delete", menuDelete},
    {"menu_popup", menuPopup},
    {"menu_popup_at", menuPopupAt},
    {"menu_popup_at2", menuPopupAt},
};

}  // namespace

std::span<const BuiltinBinding> menuBuiltins() { return kBindings; }

}  // namespace vantic
