// Number <-> text rules of the value conversions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantic {

// Leading decimal integer: white space, optional sign, digits; 0 when none.
// Values past 32 bits wrap.
int32_t parseIntText(std::u16string_view text);
// Longest leading floating-point number (white space, sign, digits, point,
// fraction, exponent); 0.0 when none.
double parseFloatText(std::u16string_view text);
// Decimal text of an integer.
std::u16string formatInt(int32_t value);
// A double with 14 significant digits: fixed form for exponents -1 to 13,
// else d.ddde+XXX; trailing fraction zeros cut, the point always kept.
std::u16string formatFloat(double value);

}  // namespace vantic
