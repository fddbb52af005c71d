// The mathematics, random-number and conversion built-ins (math_ and conv_).
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

std::span<const BuiltinBinding> mathBuiltins();

}  // namespace vantic
