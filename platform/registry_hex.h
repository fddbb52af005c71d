// Binary registry values as hexadecimal text, the way applets and the
// command-line tool carry them: two characters per byte, high nibble first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantic {

// Upper-case digits, a leading 0 below 0x10: {01 23 AB FF} gives "0123ABFF".
std::u16string registryHexText(std::span<const uint8_t> bytes);

// One byte per pair of characters; an odd last character is ignored. Each
// pair is read as a hexadecimal number of either case that stops at the
// first character that is not a digit: "zz" gives 00, "a?" gives 0A.
std::vector<uint8_t> registryHexBytes(std::u16string_view text);

}  // namespace vantic
