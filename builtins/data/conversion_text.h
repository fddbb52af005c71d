// Number-to-text conversions of the conversion built-ins.
#pragma once

#include <cstdint>
#include <string>

namespace vantic {

// x rounded to the nearest single-precision value (ties to even, infinity
// past the largest float), widened back to double.
double roundToSingle(double x);

// The longest text the fixed-point conversion produces.
constexpr size_t kFixedTextLimit = 31;

// x rounded to single precision, written with `digits` digits after the
// point ("%.<digits>f"), never longer than kFixedTextLimit characters:
//   - a negative digit count counts as 0;
//   - when the text would be longer, fewer digits are shown (rounded, not
//     cut), as many as fit;
//   - when even the whole part does not fit (about 1e30 and above), the
//     value is written in exponent form ("%.<p>e") with as many digits as fit.
std::u16string formatFixedSingle(double x, int32_t digits);

// "0x" and the value's bits in lower-case hexadecimal, without leading zeros.
std::u16string hexText(int32_t value);

}  // namespace vantic
