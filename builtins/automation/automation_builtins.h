// The automation built-ins: create objects from a class text, look member
// numbers up by name, read and write properties, call methods with the
// argument list, release objects.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

std::span<const BuiltinBinding> automationBuiltins();

}  // namespace vantic
