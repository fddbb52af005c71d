// sys_set_exit_handler: the applet function that runs once after the
// program halts.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

std::span<const BuiltinBinding> exitHandlerBuiltins();

}  // namespace vantic
