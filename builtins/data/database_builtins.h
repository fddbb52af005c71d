// The database built-ins: the device's object-store databases, with one
// open database that every record operation uses.
#pragma once

#include <span>

#include "vm/builtin_table.h"

namespace vantic {

std::span<const BuiltinBinding> databaseBuiltins();

}  // namespace vantic
