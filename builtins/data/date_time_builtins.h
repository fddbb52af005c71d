// The date and time built-ins (time_): tick count, local time, setting the
// device clock, and conversions between time-field arrays, file times and
// OLE dates.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

std::span<const BuiltinBinding> timeBuiltins();

}  // namespace vantic
