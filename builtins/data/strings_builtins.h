// The string and character built-ins: length, case, extraction, reversal,
// span and bounded comparison, single characters, search, character tests.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

std::span<const BuiltinBinding> stringBuiltins();

}  // namespace vantic
