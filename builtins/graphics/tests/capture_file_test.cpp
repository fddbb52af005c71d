// The bytes of capture files: headers, masks, row padding and row order.
#include <gtest/gtest.h>

#include <vector>

#include "builtins/graphics/capture_file.h"

namespace vantic {
namespace {

// Reads a 32-bit header field low byte first; every multi-byte field checked below is stored in
// that order.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t u16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }

// Three pixels wide, two high: the top row red, green, blue; the bottom
// row white, black, grey.
struct Sample {
  std::vector<uint32_t> pixels{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF808080};
  raster::ConstPixelArea area() const { return {pixels.data(), 3, 2, 3}; }
};

TEST(CaptureFile, HeadersByDepth) {
  struct Case {
    int32_t depth;
    // Compression 3 comes with three colour masks after the 40-byte info header; compression 0 has
    // none, so the pixels start right at byte 54.
    uint32_t rowBytes, compression, colourCount;
    uint32_t masks[3];
  } cases[] = {
      {16, 8, 3, 3, {0x7C00, 0x03E0, 0x001F}},
      {24, 12, 0, 0, {}},
      {32, 12, 3, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}},
  };
  Sample sample;
  for (const Case& c : cases) {
    std::vector<uint8_t> file = encodeCapture(sample.area(), c.depth);
    // At 16 bits, three pixels take 6 bytes, padded to 8, so the image is 16 bytes; the three
    // 4-byte masks move the pixels from 54 to 66, giving 82 bytes. At 24 bits, 9 bytes pad to 12,
    // so the file is 54 + 24 = 78 bytes.
    const uint32_t image = c.rowBytes * 2, offset = 54 + 4 * c.colourCount;
    ASSERT_EQ(file.size(), offset + image) << c.depth;
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(u32(file, 2), offset + image);
    EXPECT_EQ(u32(file, 6), 0u);
    EXPECT_EQ(u32(file, 10), offset);
    EXPECT_EQ(u32(file, 14), 40u);
    EXPECT_EQ(u32(file, 18), 3u);  // width
    EXPECT_EQ(u32(file, 22), 2u);  // height, positive: bottom row first
    EXPECT_EQ(u16(file, 26), 1u);
    EXPECT_EQ(u16(file, 28), uint32_t(c.depth));
    EXPECT_EQ(u32(file, 30), c.compression);
    EXPECT_EQ(u32(file, 34), image);
    // Bytes 38 to 53 hold the resolution and palette counts, which stay zero.
    for (size_t at = 38; at < 54; at += 4) EXPECT_EQ(u32(file, at), 0u);
    for (uint32_t k = 0; k < c.colourCount; ++k) EXPECT_EQ(u32(file, 54 + 4 * k), c.masks[k]) << c.depth;
    EXPECT_EQ(captureRowBytes(3, c.depth), c.rowBytes);
  }
}

TEST(CaptureFile, PixelsBottomRowFirstWithPaddedRows) {
  Sample sample;
  std::vector<uint8_t> file16 = encodeCapture(sample.area(), 16);
  const size_t p16 = 54 + 12;
  // Bottom row first: white, black, grey (128 -> 16 in five bits), then two
  // zero bytes of padding.
  EXPECT_EQ(u16(file16, p16), 0x7FFFu);
  EXPECT_EQ(u16(file16, p16 + 2), 0u);
  // 128 keeps its top five bits, 128 >> 3 = 16, in each of the red, green and blue fields at bits
  // 10, 5 and 0.
  EXPECT_EQ(u16(file16, p16 + 4), (16u << 10) | (16u << 5) | 16u);
  EXPECT_EQ(u16(file16, p16 + 6), 0u);
  // The top row starts after the bottom row's 8 padded bytes.
  EXPECT_EQ(u16(file16, p16 + 8), 0x7C00u);  // red
  EXPECT_EQ(u16(file16, p16 + 10), 0x03E0u);
  EXPECT_EQ(u16(file16, p16 + 12), 0x001Fu);

  std::vector<uint8_t> file24 = encodeCapture(sample.area(), 24);
  const std::vector<uint8_t> bottom{255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0};
  // Red 0xFF0000 is written as blue, green, red: 0, 0, 255.
  const std::vector<uint8_t> top{0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(file24.begin() + 54, file24.begin() + 66), bottom);
  EXPECT_EQ(std::vector<uint8_t>(file24.begin() + 66, file24.end()), top);

  std::vector<uint8_t> file32 = encodeCapture(sample.area(), 32);
  // At 32 bits a row is 12 bytes with no padding, so the top row starts at 66 + 12.
  EXPECT_EQ(u32(file32, 66 + 12), 0x00FF0000u);  // top row's red, blue-green-red-zero order
}

TEST(CaptureFile, NothingForOtherDepthsOrEmptyAreas) {
  Sample sample;
  EXPECT_TRUE(encodeCapture(sample.area(), 8).empty());
  // A zero in the area's first size field also yields no bytes, even at depth 24.
  EXPECT_TRUE(encodeCapture({sample.pixels.data(), 0, 2, 3}, 24).empty());
}

}  // namespace
}  // namespace vantic
