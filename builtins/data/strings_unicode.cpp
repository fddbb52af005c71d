#include "builtins/data/strings_unicode.h"

#include <unicode/uchar.h>

namespace vantic {
namespace {

// Punctuation in the wide-character sense: every graphic character that is
// neither a letter nor a digit, which for Unicode means the punctuation and
// symbol categories (so '$', '+' and '~' count, as in the C locale).
bool isPunctuation(UChar32 c) {
  constexpr uint32_t kMask = U_GC_P_MASK | U_GC_S_MASK;
  return (U_GET_GC_MASK(c) & kMask) != 0;
}

}  // namespace

int32_t charClassBits(char16_t unit) {
  const UChar32 c = unit;
  int32_t bits = 0;
  if (u_isupper(c)) bits |= kClassUpper;
  if (u_islower(c)) bits |= kClassLower;
  if (u_isdigit(c)) bits |= kClassDigit;
  if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) bits |= kClassSpace;
  if (isPunctuation(c)) bits |= kClassPunct;
  if (u_charType(c) == U_CONTROL_CHAR) bits |= kClassControl;
  if (u_isblank(c)) bits |= kClassBlank;
  if (u_hasBinaryProperty(c, UCHAR_HEX_DIGIT)) bits |= kClassHexDigit;
  if (u_isalpha(c)) bits |= kClassLetter;
  return bits;
}

char16_t upperCaseUnit(char16_t unit) {
  UChar32 mapped = u_toupper(unit);
  return mapped <= 0xFFFF ? char16_t(mapped) : unit;
}

char16_t lowerCaseUnit(char16_t unit) {
  UChar32 mapped = u_tolower(unit);
  return mapped <= 0xFFFF ? char16_t(mapped) : unit;
}

}  // namespace vantic
