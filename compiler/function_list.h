// The function list the editor shows: the functions defined in a text.
#pragma once

#include <string>
#include <string_view>

namespace vantic::compiler {

// "name|line|" for each function definition (a name, a parenthesised
// parameter list and a body) outside any braces, in the order of the text,
// with 1-based lines. The text may be unfinished or wrong: it is scanned,
// not compiled, and preprocessor lines are skipped. The result holds whole
// pairs only and at most `maxUnits` units.
std::u16string functionList(std::u16string_view text, size_t maxUnits);

}  // namespace vantic::compiler
