// The rows of the event, timer, application and device-state family.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

std::span<const BuiltinBinding> eventBuiltins();
std::span<const BuiltinBinding> applicationBuiltins();

}  // namespace vantic
