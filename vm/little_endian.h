// Little-endian numbers in byte buffers: the one reader and writer for the
// stored formats (applets, registry values, object-store properties, the
// typed values of files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantic::little_endian {

// The first `count` bytes (at most 8) at `bytes`, least significant first.
constexpr uint64_t load(const uint8_t* bytes, size_t count) {
  uint64_t value = 0;
  for (size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}
constexpr uint16_t load16(const uint8_t* bytes) { return uint16_t(load(bytes, 2)); }
constexpr uint32_t load32(const uint8_t* bytes) { return uint32_t(load(bytes, 4)); }
constexpr uint64_t load64(const uint8_t* bytes) { return load(bytes, 8); }

// The low `count` bytes (at most 8) of `value` into `bytes`.
constexpr void store(uint8_t* bytes, uint64_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

// The low `count` bytes of `value`, appended.
inline void append(std::vector<uint8_t>& out, uint64_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
inline void append(std::string& out, uint64_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) out.push_back(char(uint8_t(value >> (8 * i))));
}

// UTF-16 text as little-endian units, appended (no terminator).
template <class Bytes>
void appendUtf16(Bytes& out, std::u16string_view text) {
  for (char16_t unit : text) append(out, unit, 2);
}

// The UTF-16 units of `count` bytes (an odd last byte is left out).
inline std::u16string utf16(const uint8_t* bytes, size_t count) {
  std::u16string text(count / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(load16(bytes + 2 * i));
  return text;
}

}  // namespace vantic::little_endian
