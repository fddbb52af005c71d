// Names that the device compares without regard to case (registry keys and
// values, database names): the key they are compared by.
#pragma once

#include <string>
#include <string_view>

namespace vantic {

// The upper-case form of every UTF-16 unit, from the C library's Unicode
// tables (C.UTF-8) whatever the process locale is; surrogates are kept.
std::u16string nameCompareKey(std::u16string_view name);

// True when `name` ends with `ending`, compared without regard to case
// (a file name's extension: ".app", ".lnk").
bool endsWithIgnoringCase(std::u16string_view name, std::u16string_view ending);

}  // namespace vantic
