/*
 * Converts between numbers and UTF-16 text. The parsers scan char16_t units by hand. For floats,
 * only the accepted characters are copied into a narrow string for strtod. The formatters print
 * with snprintf into narrow buffers and widen the bytes one by one. formatFloat rounds once in
 * scientific form to learn the exponent, then picks fixed or scientific output from it.
 */
#include "vm/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vantic {
namespace {

bool isSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string widen(const char* text) {
  std::u16string out;
  // Casting through unsigned char keeps bytes above 127 from turning into negative code units.
  for (; *text; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  return out;
}

// Cuts the zeros that end a fraction, keeping the decimal point.
void cutTrailingZeros(std::string& digits) {
  size_t point = digits.find('.');
  if (point == std::string::npos) return;
  size_t end = digits.size();
  while (end > point + 1 && digits[end - 1] == '0') --end;
  digits.resize(end);
}

}  // namespace

int32_t parseIntText(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  uint32_t value = 0;
  // Unsigned arithmetic wraps modulo 2^32 instead of overflowing: "4294967297" gives 1.
  for (; i < text.size() && isDigit(text[i]); ++i) value = value * 10u + static_cast<uint32_t>(text[i] - u'0');
  // Negating in unsigned lets "-2147483648" give INT32_MIN without signed overflow.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

double parseFloatText(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  std::string number;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) number.push_back(static_cast<char>(text[i++]));
  size_t digits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i, ++digits) number.push_back(static_cast<char>(text[i]));
  if (i < text.size() && text[i] == u'.') {
    number.push_back('.');
    for (++i; i < text.size() && isDigit(text[i]); ++i, ++digits) number.push_back(static_cast<char>(text[i]));
  }
  // A lone sign or point, such as "-." or ".", gives 0.0 without calling strtod.
  if (digits == 0) return 0.0;
  // An exponent counts only when digits follow it.
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) exponent.push_back(static_cast<char>(text[j++]));
    if (j < text.size() && isDigit(text[j])) {
      for (; j < text.size() && isDigit(text[j]); ++j) exponent.push_back(static_cast<char>(text[j]));
      number += exponent;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

std::u16string formatInt(int32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return widen(buffer);
}

std::u16string formatFloat(double value) {
  if (std::isnan(value)) return u"nan";
  if (std::isinf(value)) return value < 0 ? u"-inf" : u"inf";
  if (value == 0.0) return u"0.";

  // The exponent after rounding to 14 significant digits.
  char scientific[40];
  // %.13e prints 14 significant digits, and its exponent already reflects rounding:
  // 99999999999999.9 prints as 1.0000000000000e+14, exponent 14.
  std::snprintf(scientific, sizeof scientific, "%.13e", value);
  const char* e = std::strchr(scientific, 'e');
  int exponent = std::atoi(e + 1);

  std::string out;
  // 0.5 has exponent -1 and prints "0.5". 0.05 has exponent -2 and prints "5.e-002", since the
  // mantissa's zeros are cut down to the point.
  if (exponent < -1 || exponent > 13) {
    out.assign(scientific, size_t(e - scientific));
    cutTrailingZeros(out);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += tail;
  } else {
    char fixed[64];
    // 13 - exponent decimals keep 14 significant digits: 123.456 has exponent 2 and prints
    // "123.45600000000", cut to "123.456". At exponent 13 the precision is 0 and %f prints no
    // point, so the next line adds it.
    std::snprintf(fixed, sizeof fixed, "%.*f", 13 - exponent, value);
    out = fixed;
    if (out.find('.') == std::string::npos) out += '.';
    cutTrailingZeros(out);
  }
  if (out.size() > 50) out.resize(50);
  return widen(out.c_str());
}

}  // namespace vantic
