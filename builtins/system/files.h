// The file and directory built-ins (file_...): handles from the Machine's
// FileHandleTable, paths through the DeviceFiles service the host lends.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

std::span<const BuiltinBinding> fileBuiltins();

}  // namespace vantic
