// Binds every built-in family that this build has to the runtime's table.
#pragma once

#include "vm/builtin_table.h"

namespace vantic {

// Fills the table from the catalog: declared counts for all rows and the
// handlers of every family. Returns the number of handlers whose name the
// catalog does not know (0 in a correct build).
int bindAllBuiltins(BuiltinTable& table);

}  // namespace vantic
