// The registry built-ins: read and write text, number and binary values,
// delete keys and values, under one of the four root keys.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

class Machine;
class Registry;

std::span<const BuiltinBinding> registryBuiltins();

// The registry the built-ins of `machine` use: the one the host lends as a
// service, else the one in the device root of the lent DeviceFiles, else in
// the default device root. Opened on first use.
Registry& machineRegistry(Machine& machine);

}  // namespace vantic
