// The system and shell built-ins (sys_): starting documents, applets and the
// help viewer, shortcuts and recent documents, scheduled programs, sounds,
// debug output, the processor type and component registration.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

std::span<const BuiltinBinding> shellBuiltins();
std::span<const BuiltinBinding> schedulingBuiltins();
std::span<const BuiltinBinding> soundBuiltins();
std::span<const BuiltinBinding> machineInfoBuiltins();

}  // namespace vantic
