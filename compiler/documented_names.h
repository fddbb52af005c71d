// The built-ins the help file documents: the names that have an entry in
// the reference data (builtins/reference/*.ref). The list is made from that
// data when the tree is built.
#pragma once

#include <string_view>

namespace vantic::compiler {

// True for a name (exact case) that the help file has an entry and an
// anchor for.
bool isDocumentedBuiltin(std::u16string_view name);

}  // namespace vantic::compiler
