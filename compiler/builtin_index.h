// Finds catalog rows by name quickly; the catalog stays the only list.
#pragma once

#include <string_view>

#include "builtins/catalog/catalog.h"

namespace vantic::compiler {

// The row of a built-in named in source text; null when there is none.
const catalog::Row* findBuiltin(std::u16string_view name);

}  // namespace vantic::compiler
