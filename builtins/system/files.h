// The file and directory built-ins (file_...): handles from the Machine's
// file handle table, paths through the DeviceFiles service the host lends.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

class DeviceFiles;
class Machine;

std::span<const BuiltinBinding> fileBuiltins();

// The device root of this Machine's built-ins: the one the host lends, else
// the default device root.
const DeviceFiles& machineFiles(Machine& machine);

}  // namespace vantic
