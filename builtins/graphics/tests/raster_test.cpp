// The raster operations over a known pattern, clipping, stretching and the
// transparent colour.
#include <gtest/gtest.h>

#include <vector>

#include "builtins/graphics/raster_operations.h"

namespace vantic::raster {
namespace {

// The last argument of every blit and stretch below; the first test calls this the pattern. All
// bits are set, so pattern-based modes see white.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// A small image of 32-bit pixels.
struct Pixels {
  // Rows are packed, so the stride given by area() and view() equals the width. The pixel (x, y)
  // lives at data[y * width + x].
  Pixels(int32_t w, int32_t h, uint32_t fill) : width(w), height(h), data(size_t(w * h), fill) {}
  PixelArea area() { return {data.data(), width, height, width}; }
  ConstPixelArea view() const { return {data.data(), width, height, width}; }
  // The index is unchecked; callers keep x and y inside the image.
  uint32_t& at(int32_t x, int32_t y) { return data[size_t(y * width + x)]; }
  int32_t width, height;
  std::vector<uint32_t> data;
};

// Each mode from 0 to 15 is applied to one pixel of s over d. The expected value is computed with
// 32-bit operators, but only its low 24 bits are compared, and the alpha byte is expected to be
// FF. For mode 1: s & d = 0xFF000F11, which gives colour bits 0x000F11.
TEST(RasterModes, EveryModeOverAKnownPattern) {
  // Source and destination cover the four combinations of their bits in
  // each colour byte; the pattern is white.
  const uint32_t s = 0xFF00FF33, d = 0xFF0F0F55;
  struct Case {
    int32_t mode;
    uint32_t colour;  // expected colour bits
  } cases[] = {
      {0, s},           {1, s & d},       {2, s ^ d},        {3, s | d},
      {4, s & ~d},      {5, ~s},          {6, ~(s | d)},     {7, s},
      {8, ~s | d},      {9, ~0u},         {10, ~0u},         {11, ~d},
      {12, ~d},         {13, 0},          {14, ~0u},         {15, 0},
  };
  for (const Case& c : cases) {
    Pixels src(1, 1, s), dst(1, 1, d);
    // Yields an empty result for modes outside 0..15, as the checks after the loop show.
    auto rop = modeOperation(c.mode);
    ASSERT_TRUE(rop) << c.mode;
    blit(dst.area(), 0, 0, 1, 1, src.view(), 0, 0, *rop, kWhite);
    EXPECT_EQ(dst.at(0, 0), 0xFF000000u | (c.colour & 0x00FFFFFF)) << "mode " << c.mode;
  }
  EXPECT_FALSE(modeOperation(16));
  EXPECT_FALSE(modeOperation(-1));
}

TEST(RasterModes, OperationsWithoutSourceIgnoreTheSourceArea) {
  // Mode 12 inverts the whole destination area even where the source has
  // no pixels.
  Pixels src(2, 2, 0xFF123456), dst(6, 6, 0xFF000000);
  // The 4x4 area at (1, 1) covers (1, 1) to (4, 4). So (4, 4) turns from black to white, while (0,
  // 0) and (5, 5) lie outside and stay black.
  blit(dst.area(), 1, 1, 4, 4, src.view(), 0, 0, *modeOperation(12), kWhite);
  EXPECT_EQ(dst.at(4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(dst.at(0, 0), 0xFF000000u);
  EXPECT_EQ(dst.at(5, 5), 0xFF000000u);
  // A copy stops where the source ends.
  Pixels copyDst(6, 6, 0xFF000000);
  // The 2x2 source limits the copy to (1, 1)..(2, 2). Pixel (3, 3) keeps its black, and the
  // reported change is 2x2.
  Changed changed = blit(copyDst.area(), 1, 1, 4, 4, src.view(), 0, 0, *modeOperation(0), kWhite);
  EXPECT_EQ(copyDst.at(2, 2), 0xFF123456u);
  EXPECT_EQ(copyDst.at(3, 3), 0xFF000000u);
  EXPECT_EQ(changed.width, 2);
  EXPECT_EQ(changed.height, 2);
}

// Source pixel (x, y) holds y * 4 + x. In the first case the area moved to (-1, -1) loses a row
// and a column: destination (0, 0) gets source (1, 1) = 5, and the change is 3x3. With sx = -2 the
// two missing source columns are skipped: destination (2, 0) gets source (0, 0), and the change is
// 2 wide and 4 high.
TEST(RasterCopy, ClipsAtEveryEdgeOfBothAreas) {
  Pixels src(4, 4, 0);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) src.at(x, y) = 0xFF000000u | uint32_t(y * 4 + x);
  struct Case {
    int32_t dx, dy, w, h, sx, sy;
    int32_t probeX, probeY;
    uint32_t expected;
    int32_t changedW, changedH;
  } cases[] = {
      {-1, -1, 4, 4, 0, 0, 0, 0, 5, 3, 3},    // destination off the top-left
      {3, 3, 4, 4, 0, 0, 3, 3, 0, 1, 1},      // destination off the bottom-right
      {0, 0, 4, 4, 2, 2, 1, 1, 15, 2, 2},     // source runs out
      {0, 0, 4, 4, -2, 0, 2, 0, 0, 2, 4},     // source starts before its area
      {0, 0, 0, 4, 0, 0, 0, 0, 0xFF00FF00, 0, 0},  // empty
  };
  for (const Case& c : cases) {
    Pixels dst(4, 4, 0xFF00FF00);
    Changed changed = blit(dst.area(), c.dx, c.dy, c.w, c.h, src.view(), c.sx, c.sy, *modeOperation(0), kWhite);
    EXPECT_EQ(dst.at(c.probeX, c.probeY), c.expected | 0xFF000000u)
        << c.dx << "," << c.dy << " from " << c.sx << "," << c.sy;
    EXPECT_EQ(changed.width, c.changedW);
    EXPECT_EQ(changed.height, c.changedH);
  }
  // Huge offsets neither overflow nor draw.
  Pixels dst(4, 4, 0xFF00FF00);
  // Here dx + width passes INT32_MAX and -dx + width is close to zero, so the clipping has to work
  // without adding the two in 32 bits. The operation is passed as the raw value 0xCC.
  EXPECT_TRUE(blit(dst.area(), 0x7FFFFFF0, 0, 0x7FFFFFFF, 4, src.view(), 0, 0, 0xCC, kWhite).empty());
  EXPECT_TRUE(blit(dst.area(), -0x7FFFFFFF, 0, 0x7FFFFFFF, 4, src.view(), 0, 0, 0xCC, kWhite).empty());
}

// Destination (x, y) must equal source (x / 2, y / 2), so every source pixel becomes a 2x2 block.
TEST(RasterStretch, TenByTenToTwentyByTwentyDoublesEveryPixel) {
  Pixels src(10, 10, 0);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x) src.at(x, y) = 0xFF000000u | uint32_t(y * 10 + x);
  Pixels dst(20, 20, 0xFFFFFFFF);
  stretch(dst.area(), 0, 0, 20, 20, src.view(), 0, 0, 10, 10, *modeOperation(0), kWhite);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(dst.at(x, y), src.at(x / 2, y / 2)) << x << "," << y;
}

// Halving 4 pixels to 2 picks source pixels 0 and 2. A zero destination width, or a negative
// source width, reports an empty change.
TEST(RasterStretch, ShrinksByNearestPixelAndRefusesEmptySizes) {
  Pixels src(4, 1, 0);
  for (int32_t x = 0; x < 4; ++x) src.at(x, 0) = 0xFF000000u | uint32_t(x);
  Pixels dst(2, 1, 0xFFFFFFFF);
  stretch(dst.area(), 0, 0, 2, 1, src.view(), 0, 0, 4, 1, 0xCC, kWhite);
  EXPECT_EQ(dst.at(0, 0), 0xFF000000u);
  EXPECT_EQ(dst.at(1, 0), 0xFF000002u);
  EXPECT_TRUE(stretch(dst.area(), 0, 0, 0, 1, src.view(), 0, 0, 4, 1, 0xCC, kWhite).empty());
  EXPECT_TRUE(stretch(dst.area(), 0, 0, 2, 1, src.view(), 0, 0, -4, 1, 0xCC, kWhite).empty());
}

// The key 0x00FF00FF has no alpha byte, yet it still matches 0xFFFF00FF, so only the colour bits
// are compared. The sprite covers x = 1..3 and only the red middle pixel lands, at x = 2. The
// reported change still spans all three columns.
TEST(RasterTransparent, KeepsTheDestinationWhereTheSourceHasTheColour) {
  const uint32_t magenta = 0xFFFF00FF, red = 0xFFFF0000, pattern = 0xFF00FF00;
  Pixels sprite(3, 1, magenta);
  sprite.at(1, 0) = red;
  Pixels dst(5, 1, pattern);
  Changed changed = drawTransparent(dst.area(), 1, 0, sprite.view(), 0x00FF00FF);
  EXPECT_EQ(dst.at(0, 0), pattern);
  EXPECT_EQ(dst.at(1, 0), pattern);
  EXPECT_EQ(dst.at(2, 0), red);
  EXPECT_EQ(dst.at(3, 0), pattern);
  EXPECT_EQ(changed.x, 1);
  EXPECT_EQ(changed.width, 3);
}

}  // namespace
}  // namespace vantic::raster
