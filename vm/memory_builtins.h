// The memory built-ins: blocks of cells from the applet's own code.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

// mem_alloc, mem_free, mem_settype, mem_typeof, mem_copy.
std::span<const BuiltinBinding> memoryBuiltins();

}  // namespace vantic
