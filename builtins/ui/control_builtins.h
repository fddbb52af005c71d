// The rows of the control, window and menu family.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

// Creating and destroying controls, buttons, texts, focus, geometry and
// ctl_send.
std::span<const BuiltinBinding> controlBuiltins();
// List boxes and combo boxes.
std::span<const BuiltinBinding> listBuiltins();
// The menu bar, the applet menu and pop-up menus.
std::span<const BuiltinBinding> menuBuiltins();

}  // namespace vantic
