#include "builtins/data/conversion_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vantic {
namespace {

// The text of x in the given form when it fits in kFixedTextLimit
// characters; empty when it does not. std::to_chars writes what printf's
// "%.*f" and "%.*e" write, but never with the user's locale (a decimal comma).
std::u16string formatWithin(std::chars_format form, int precision, double x) {
  char buffer[kFixedTextLimit];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x, form, precision);
  if (error != std::errc()) return {};
  return std::u16string(buffer, end);
}

}  // namespace

double roundToSingle(double x) {
  // Halfway between the largest float and 2^128: from there on the nearest
  // single-precision value is infinity (converting such a double to float
  // directly would be undefined).
  constexpr double kOverflow = 340282356779733661637539395458142568448.0;
  if (std::fabs(x) >= kOverflow) return std::copysign(HUGE_VAL, x);
  return double(float(x));
}

std::u16string formatFixedSingle(double x, int32_t digits) {
  // Not a number has no sign to show, whichever its sign bit
  // (math_sqrt(-1) gives one with the bit set).
  if (std::isnan(x)) return u"nan";
  const double single = roundToSingle(x);
  // More digits than this can never fit, whatever the value.
  int precision = std::clamp(digits, 0, int32_t(kFixedTextLimit));
  for (; precision >= 0; --precision) {
    std::u16string text = formatWithin(std::chars_format::fixed, precision, single);
    if (!text.empty()) return text;
  }
  // The whole part alone is too long: exponent form. "-d.<p digits>e+dd" is
  // p + 7 characters for every single-precision value.
  precision = std::clamp(digits, 0, int32_t(kFixedTextLimit) - 7);
  for (; precision >= 0; --precision) {
    std::u16string text = formatWithin(std::chars_format::scientific, precision, single);
    if (!text.empty()) return text;
  }
  return {};
}

std::u16string hexText(int32_t value) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  uint32_t bits = uint32_t(value);
  std::u16string digits;
  do {
    digits.push_back(kDigits[bits & 0xF]);
    bits >>= 4;
  } while (bits != 0);
  std::reverse(digits.begin(), digits.end());
  return u"0x" + digits;
}

}  // namespace vantic
