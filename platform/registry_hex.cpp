/*
 * Converts registry bytes to upper-case hexadecimal text and back; decoding never fails, because a
 * character that is not a digit only cuts a pair's value short.
 */
#include "platform/registry_hex.h"

namespace vantic {
namespace {

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A bad first character gives 0, and a bad second one keeps the first digit alone: u'7', u'x'
// gives 0x07.
uint8_t pairValue(char16_t high, char16_t low) {
  int first = hexDigit(high);
  if (first < 0) return 0;
  int second = hexDigit(low);
  if (second < 0) return uint8_t(first);
  return uint8_t(first * 16 + second);
}

}  // namespace

std::u16string registryHexText(std::span<const uint8_t> bytes) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0xF]);
  }
  return text;
}

std::vector<uint8_t> registryHexBytes(std::u16string_view text) {
  // Integer division drops an odd last character: five characters give two bytes.
  std::vector<uint8_t> bytes(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = pairValue(text[2 * i], text[2 * i + 1]);
  return bytes;
}

}  // namespace vantic
