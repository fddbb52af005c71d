// The drawing and bitmap built-ins.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

std::span<const BuiltinBinding> drawingBuiltins();
std::span<const BuiltinBinding> bitmapBuiltins();
// Both families together.
std::span<const BuiltinBinding> graphicsBuiltins();

}  // namespace vantic
