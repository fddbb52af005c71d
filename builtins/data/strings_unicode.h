// Case mapping and character classes of single UTF-16 code units, from the
// Unicode character data (ICU). A surrogate half is its own character here:
// it maps to itself and carries no class bits beyond what ICU gives it.
#pragma once

#include <cstdint>

namespace vantic {

// The wide-character class bits the character tests return.
enum CharClassBit : int32_t {
  kClassUpper = 0x1,
  kClassLower = 0x2,
  kClassDigit = 0x4,
  kClassSpace = 0x8,
  kClassPunct = 0x10,
  kClassControl = 0x20,
  kClassBlank = 0x40,
  kClassHexDigit = 0x80,
  kClassLetter = 0x100,
};

// All class bits of one code unit. For ASCII these are the classic C-locale
// classes (isupper, islower, isdigit, isspace, ispunct, iscntrl, isblank,
// isxdigit, isalpha); beyond ASCII they follow the Unicode categories.
int32_t charClassBits(char16_t unit);

// Simple (one unit to one unit) case mappings; units without one map to
// themselves.
char16_t upperCaseUnit(char16_t unit);
char16_t lowerCaseUnit(char16_t unit);

}  // namespace vantic
