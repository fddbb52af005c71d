// The rows of the console and dialog family.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

std::span<const BuiltinBinding> consoleBuiltins();

}  // namespace vantic
