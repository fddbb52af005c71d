// Raster operations over 32-bit pixels: copy, stretch and transparent
// drawing of one pixel area onto another, combining source, destination and
// pattern bit by bit as an operation's code says. Plain C++, no window
// system: the drawing built-ins hand it the images' pixel memory.
//
// Pixels are 0xAARRGGBB words; the operations work on the colour bits and
// leave the destination's top byte as it was.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vantic::raster {

// A rectangle of pixel memory: `stride` pixels from one row to the next.
struct PixelArea {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;

  uint32_t* row(int32_t y) const { return pixels + int64_t(y) * stride; }
};

struct ConstPixelArea {
  const uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;

  const uint32_t* row(int32_t y) const { return pixels + int64_t(y) * stride; }
};

// The applet's drawing modes 0 to 15 and the operation code of each. The
// code's bits 16 to 23 are its truth table: bit (P << 2 | S << 1 | D) is the
// result for pattern bit P, source bit S and destination bit D.
inline constexpr std::array<uint32_t, 16> kModeCodes = {
    0x00CC0020,  // 0 source
    0x008800C6,  // 1 source AND destination
    0x00660046,  // 2 source XOR destination
    0x00EE0086,  // 3 source OR destination
    0x00440328,  // 4 source AND NOT destination
    0x00330008,  // 5 NOT source
    0x001100A6,  // 6 NOT (source OR destination)
    0x00C000CA,  // 7 source AND pattern
    0x00BB0226,  // 8 NOT source OR destination
    0x00F00021,  // 9 pattern
    0x00FB0A09,  // 10 pattern OR NOT source OR destination
    0x005A0049,  // 11 pattern XOR destination
    0x00550009,  // 12 NOT destination
    0x00000042,  // 13 black
    0x00FF0062,  // 14 white
    0x00000000,  // 15 code 0: the table byte 0 gives black
};

// The truth-table byte of a drawing mode; none for modes outside 0..15.
std::optional<uint8_t> modeOperation(int32_t mode);

// The result of operation `rop` on whole words, bit by bit.
uint32_t combine(uint8_t rop, uint32_t pattern, uint32_t source, uint32_t destination);
// True when the operation's result depends on the source.
constexpr bool usesSource(uint8_t rop) { return ((rop >> 2) ^ rop) & 0x33; }

// What a call changed, in destination coordinates (empty when nothing).
struct Changed {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Combines the width by height area of `source` at (sx, sy) into
// `destination` at (dx, dy). Parts outside either area are left out (the
// source only limits operations that read it).
Changed blit(const PixelArea& destination, int32_t dx, int32_t dy, int32_t width, int32_t height,
             const ConstPixelArea& source, int32_t sx, int32_t sy, uint8_t rop, uint32_t pattern);

// Stretches the sw by sh area of `source` at (sx, sy) onto the dw by dh area
// at (dx, dy), taking for each destination pixel the nearest source pixel
// (sx + i * sw / dw, rounded down). Non-positive sizes draw nothing.
Changed stretch(const PixelArea& destination, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                const ConstPixelArea& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint8_t rop,
                uint32_t pattern);

// Copies the whole source to (dx, dy), leaving the destination where the
// source's colour bits equal `transparent` (0x00RRGGBB in pixel order).
Changed drawTransparent(const PixelArea& destination, int32_t dx, int32_t dy, const ConstPixelArea& source,
                        uint32_t transparent);

}  // namespace vantic::raster
