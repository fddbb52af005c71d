/*
 * Builds a .bmp file in memory from a pixel area. ByteWriter appends little-endian values to the
 * output vector, and writePixel packs one 0xAARRGGBB word at the chosen depth. encodeCapture works
 * out the row, image and header sizes first, reserves the vector, then writes the headers, the
 * masks and the rows.
 */
#include "builtins/graphics/capture_file.h"

#include <array>

namespace vantic {
namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kCompressionNone = 0;
// Used whenever the depth carries masks, that is at 16 and 32 bits.
constexpr uint32_t kCompressionMasks = 3;

// Colour masks by depth (red, green, blue); none at 24 bits.
std::array<uint32_t, 3> masksOf(int32_t bitsPerPixel) {
  // The 32-bit masks pick out the red, green and blue bytes of each pixel. Depth 24 never asks,
  // since it has no masks.
  if (bitsPerPixel == 16) return {0x7C00, 0x03E0, 0x001F};
  return {0x00FF0000, 0x0000FF00, 0x000000FF};
}

uint32_t colourCountOf(int32_t bitsPerPixel) { return bitsPerPixel == 24 ? 0 : 3; }

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void u8(uint32_t v) { out_.push_back(uint8_t(v)); }
  // Low byte first, so u32(0x11223344) writes 44 33 22 11.
  void u16(uint32_t v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v);
    u16(v >> 16);
  }

 private:
  std::vector<uint8_t>& out_;
};

void writePixel(ByteWriter& w, uint32_t pixel, int32_t bitsPerPixel) {
  uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  switch (bitsPerPixel) {
    // Keeps the top 5 bits of each component, so r = 0xFF gives 31 << 10 = 0x7C00.
    case 16: w.u16(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)); break;
    case 24:
      w.u8(b);
      w.u8(g);
      w.u8(r);
      break;
    // Only depth 32 reaches here once captureDepthSupported has passed.
    default:
      w.u8(b);
      w.u8(g);
      w.u8(r);
      w.u8(0);
      break;
  }
}

}  // namespace

bool captureDepthSupported(int32_t bitsPerPixel) {
  return bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

uint32_t captureRowBytes(int32_t width, int32_t bitsPerPixel) {
  // Width 3 at 24 bits gives (72 + 31) / 32 × 4 = 12 bytes. The 64-bit product keeps wide rows
  // from wrapping.
  return uint32_t((uint64_t(width) * uint32_t(bitsPerPixel) + 31) / 32 * 4);
}

std::vector<uint8_t> encodeCapture(const raster::ConstPixelArea& pixels, int32_t bitsPerPixel) {
  std::vector<uint8_t> out;
  if (!captureDepthSupported(bitsPerPixel) || pixels.width <= 0 || pixels.height <= 0) return out;
  const uint32_t rowBytes = captureRowBytes(pixels.width, bitsPerPixel);
  const uint32_t imageBytes = rowBytes * uint32_t(pixels.height);
  const uint32_t colourCount = colourCountOf(bitsPerPixel);
  // 54 + 12 = 66 bytes at 16 or 32 bits, and 54 at 24.
  const uint32_t pixelOffset = kFileHeaderBytes + kInfoHeaderBytes + 4 * colourCount;
  out.reserve(pixelOffset + imageBytes);
  ByteWriter w(out);

  w.u8('B');
  w.u8('M');
  w.u32(pixelOffset + imageBytes);
  w.u32(0);
  w.u32(pixelOffset);

  w.u32(kInfoHeaderBytes);
  w.u32(uint32_t(pixels.width));
  // A positive height marks the rows as stored bottom up, which the loop below keeps.
  w.u32(uint32_t(pixels.height));
  w.u16(1);
  w.u16(uint32_t(bitsPerPixel));
  w.u32(colourCount ? kCompressionMasks : kCompressionNone);
  w.u32(imageBytes);
  w.u32(0);  // horizontal and vertical resolution
  w.u32(0);
  w.u32(0);  // colours used, important colours
  w.u32(0);
  if (colourCount)
    for (uint32_t mask : masksOf(bitsPerPixel)) w.u32(mask);

  for (int32_t y = pixels.height - 1; y >= 0; --y) {
    // Padding bytes are counted from this offset until the row fills rowBytes.
    size_t rowStart = out.size();
    const uint32_t* row = pixels.row(y);
    for (int32_t x = 0; x < pixels.width; ++x) writePixel(w, row[x], bitsPerPixel);
    while (out.size() - rowStart < rowBytes) w.u8(0);
  }
  return out;
}

}  // namespace vantic
