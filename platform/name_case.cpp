#include "platform/name_case.h"

#include <locale.h>
#include <wctype.h>

namespace vantic {
namespace {

// Created once and never changed; null when C.UTF-8 is not installed, in
// which case only ASCII letters are folded.
locale_t unicodeLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  return locale;
}

}  // namespace

std::u16string nameCompareKey(std::u16string_view name) {
  std::u16string out(name);
  locale_t locale = unicodeLocale();
  for (char16_t& c : out) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (locale) {
      wint_t upper = towupper_l(wint_t(c), locale);
      if (upper <= 0xFFFF) c = char16_t(upper);
    } else if (c >= u'a' && c <= u'z') {
      c = char16_t(c - 32);
    }
  }
  return out;
}

bool endsWithIgnoringCase(std::u16string_view name, std::u16string_view ending) {
  if (name.size() < ending.size()) return false;
  return nameCompareKey(name.substr(name.size() - ending.size())) == nameCompareKey(ending);
}

}  // namespace vantic
