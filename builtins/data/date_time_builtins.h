// The date and time built-ins (time_): tick count, local time, setting the
// device clock, and conversions between time-field arrays, file times and
// OLE dates.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

class DeviceClock;
class Machine;

std::span<const BuiltinBinding> timeBuiltins();

// The device clock of this Machine, opened on first use from the device
// root the host lent (the default root when it lent none).
DeviceClock& machineClock(Machine& machine);

}  // namespace vantic
