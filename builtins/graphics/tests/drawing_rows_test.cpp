// The drawing rows through the built-in table: defaults, colours, pixels,
// the retain flag, clearing, background mode and point lists.
#include "builtins/graphics/tests/graphics_fixture.h"

namespace vantic::testing {
namespace {

using DrawingRows = GraphicsFixture;

TEST_F(DrawingRows, DefaultPenIsSolidBlackOnePixelAndDefaultBrushWhite) {
  fill(kRed);
  call("gfx_rectangle", {i(10), i(10), i(20), i(16)});
  EXPECT_EQ(boundsOf(kBlack), QRect(10, 10, 10, 6));
  EXPECT_EQ(at(10, 12), kBlack);
  EXPECT_EQ(at(19, 12), kBlack);
  EXPECT_EQ(at(11, 11), kWhite);
  EXPECT_EQ(countOf(kWhite, QRect(11, 11, 8, 4)), 32);
}

TEST_F(DrawingRows, ColourComponentsKeepTheirLowEightBits) {
  struct Case {
    int32_t r, g, b;
    uint32_t rgb;
  } cases[] = {{256, -1, 0x1FF, 0x00FFFF}, {200, 10, 20, 0xC80A14}, {-256, 511, 1024, 0x00FF00}};
  for (const Case& c : cases) {
    call("gfx_set_pixel_color", {i(c.r), i(c.g), i(c.b)});
    call("gfx_set_pixel", {i(5), i(6)});
    EXPECT_EQ(at(5, 6), c.rgb);
    EXPECT_EQ(call("gfx_get_pixel_red", {i(5), i(6)}).asInt(), int32_t(c.rgb >> 16));
    EXPECT_EQ(call("gfx_get_pixel_green", {i(5), i(6)}).asInt(), int32_t(c.rgb >> 8 & 0xFF));
    EXPECT_EQ(call("gfx_get_pixel_blue", {i(5), i(6)}).asInt(), int32_t(c.rgb & 0xFF));
  }
  // The brush and the pen wrap the same way.
  call("gfx_set_brush", {i(-1), i(256), i(0)});
  call("gfx_set_pen", {i(0), i(1), i(0), i(0), i(511)});
  call("gfx_rectangle", {i(30), i(30), i(40), i(40)});
  EXPECT_EQ(at(35, 35), 0xFF0000u);
  EXPECT_EQ(at(30, 35), 0x0000FFu);
}

TEST_F(DrawingRows, PixelReadsOutsideTheClientAreaGiveWhite) {
  fill(kBlack);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {240, 0}, {0, 268}, {100, 300}, {-100000, 5}}) {
    EXPECT_EQ(call("gfx_get_pixel_red", {i(x), i(y)}).asInt(), 255) << x << "," << y;
    EXPECT_EQ(call("gfx_get_pixel_blue", {i(x), i(y)}).asInt(), 255);
  }
  EXPECT_EQ(call("gfx_get_pixel_green", {i(239), i(267)}).asInt(), 0);
  // Writes outside the images change nothing.
  call("gfx_set_pixel", {i(-1), i(-1)});
  call("gfx_set_pixel", {i(240), i(320)});
}

TEST_F(DrawingRows, RetainFlagDecidesWhatARepaintRestores) {
  fill(kWhite);
  call("gfx_set_brush", {i(255), i(0), i(0)});
  call("gfx_retain_off");
  call("gfx_rectangle", {i(10), i(10), i(20), i(20)});
  EXPECT_EQ(at(15, 15), kRed);
  EXPECT_EQ(backingAt(15, 15), kWhite);
  call("gfx_retain_on");  // turning it on does not refresh the backing surface
  EXPECT_EQ(backingAt(15, 15), kWhite);
  call("gfx_rectangle", {i(40), i(10), i(50), i(20)});
  EXPECT_EQ(backingAt(45, 15), kRed);
  state().repaint();
  EXPECT_EQ(at(15, 15), kWhite);
  EXPECT_EQ(at(45, 15), kRed);
  // With the flag off a repaint restores nothing: the picture comes back white.
  call("gfx_retain_off");
  state().repaint();
  EXPECT_EQ(at(45, 15), kWhite);
  EXPECT_EQ(backingAt(45, 15), kRed);
}

TEST_F(DrawingRows, ClearWhitensBothImagesWhateverTheRetainFlag) {
  fill(kBlue);
  call("gfx_retain_off");
  call("gfx_clear");
  EXPECT_EQ(at(0, 0), kWhite);
  EXPECT_EQ(at(239, 319), kWhite);
  EXPECT_EQ(backingAt(120, 160), kWhite);
}

TEST_F(DrawingRows, TheWindowIsToldOncePerChangedAreaTaken) {
  state().takeChanged();
  surface.told = 0;
  call("gfx_set_pixel", {i(1), i(1)});
  call("gfx_line", {i(0), i(5), i(30), i(5)});
  EXPECT_EQ(surface.told, 1);
  EXPECT_EQ(state().takeChanged(), QRect(0, 1, 30, 5));
  call("gfx_set_pixel", {i(2), i(2)});
  EXPECT_EQ(surface.told, 2);
  // Drawing entirely off the screen changes nothing and tells nobody.
  state().takeChanged();
  call("gfx_rectangle", {i(-50), i(-50), i(-10), i(-10)});
  EXPECT_EQ(surface.told, 2);
}

TEST_F(DrawingRows, BackModeRowsReturnThePreviousMode) {
  EXPECT_EQ(call("gfx_get_back_mode").asInt(), 2);
  EXPECT_EQ(call("gfx_set_back_mode", {i(1)}).asInt(), 2);
  EXPECT_EQ(call("gfx_set_back_mode", {i(7)}).asInt(), 1);
  EXPECT_EQ(call("gfx_get_back_mode").asInt(), 7);
}

TEST_F(DrawingRows, PenStylesAndWidths) {
  fill(kWhite);
  call("gfx_set_pen", {i(5), i(1), i(0), i(0), i(0)});  // invisible
  call("gfx_line", {i(0), i(10), i(50), i(10)});
  EXPECT_EQ(countOf(kBlack, QRect(0, 10, 50, 1)), 0);
  call("gfx_set_pen", {i(1), i(1), i(0), i(0), i(0)});  // dashed: 18 on, 6 off
  call("gfx_line", {i(0), i(20), i(50), i(20)});
  EXPECT_EQ(countOf(kBlack, QRect(0, 20, 18, 1)), 18);
  EXPECT_EQ(countOf(kBlack, QRect(18, 20, 6, 1)), 0);
  EXPECT_EQ(countOf(kBlack, QRect(24, 20, 18, 1)), 18);
  call("gfx_set_pen", {i(0), i(0), i(0), i(0), i(0)});  // width 0 draws one pixel
  call("gfx_line", {i(0), i(30), i(10), i(30)});
  EXPECT_EQ(countOf(kBlack, QRect(0, 29, 240, 3)), 10);
  EXPECT_EQ(countOf(kBlack, QRect(0, 30, 10, 1)), 10);
  call("gfx_set_pen", {i(3), i(1), i(0), i(0), i(255)});  // no such style: the default pen
  call("gfx_line", {i(0), i(40), i(10), i(40)});
  EXPECT_EQ(at(5, 40), kBlack);
}

TEST_F(DrawingRows, PointListCounts) {
  // Points in applet memory: (10,10) (40,10) (40,40) (10,40).
  uint32_t address = 0;
  ASSERT_TRUE(machine.allocateCells(8, address));
  const int32_t xy[] = {10, 10, 40, 10, 40, 40, 10, 40};
  for (uint32_t k = 0; k < 8; ++k) machine.write(address + k, Value::ofInt(xy[k]));
  call("gfx_set_brush", {i(0), i(0), i(255)});
  struct Case {
    int32_t count;
    bool refused;
  } cases[] = {{3, true}, {5, true}, {2, true}, {0, true}, {-1, true}, {4, false}, {8, false}, {-2, false}};
  for (const Case& c : cases) {
    fill(kWhite);
    Value polygon = call("gfx_polygon", {i(int32_t(address)), i(c.count)});
    Value polyline = call("gfx_polyline", {i(int32_t(address)), i(c.count)});
    if (c.refused) {
      EXPECT_EQ(polygon.asInt(), -1) << c.count;
      EXPECT_EQ(polyline.asInt(), -1) << c.count;
      EXPECT_EQ(boundsOf(kBlack), QRect()) << c.count;
    } else {
      // Drawn: 0, not what the previous call left (a refused count's -1).
      EXPECT_EQ(polygon.asInt(), 0) << c.count;
      EXPECT_EQ(polyline.asInt(), 0) << c.count;
    }
  }
  // Count 4: a two-point polygon, drawn as its outline.
  fill(kWhite);
  call("gfx_polygon", {i(int32_t(address)), i(4)});
  EXPECT_EQ(boundsOf(kBlack), QRect(10, 10, 31, 1));
  // Count 8: the square, filled by the alternate rule and outlined on its
  // corner points.
  fill(kWhite);
  call("gfx_polygon", {i(int32_t(address)), i(8)});
  EXPECT_EQ(boundsOf(kBlack), QRect(10, 10, 31, 31));
  EXPECT_EQ(at(25, 25), kBlue);
  // A negative count reads only as far as the applet's memory goes.
  fill(kWhite);
  call("gfx_polygon", {i(int32_t(address)), i(-2)});
  EXPECT_EQ(at(25, 25), kBlue);
}

TEST_F(DrawingRows, WithoutASurfaceNothingIsDrawn) {
  Machine bare;
  bindAllBuiltins(bare.builtins());
  EXPECT_EQ(callRow(bare, "gfx_get_pixel_red", {i(1), i(1)}).asInt(), 255);
  EXPECT_EQ(callRow(bare, "gfx_text_width", {s(u"abc")}).asInt(), 0);
  callRow(bare, "gfx_rectangle", {i(0), i(0), i(10), i(10)});
  callRow(bare, "gfx_text", {i(0), i(0), s(u"abc")});
  uint32_t square = 0;
  ASSERT_TRUE(bare.allocateCells(8, square));
  EXPECT_EQ(callRow(bare, "gfx_polygon", {i(int32_t(square)), i(8)}).asInt(), -1);
  EXPECT_EQ(callRow(bare, "bmp_blit", {i(1), i(0), i(0), i(1), i(1), i(0), i(0), i(0)}).asInt(), -1);
}

class DrawingRows16 : public GraphicsFixture {
 protected:
  DrawingRows16() : GraphicsFixture(16) {}
};

TEST_F(DrawingRows16, ASixteenBitScreenShowsFiveBitsAComponent) {
  call("gfx_set_pixel_color", {i(200), i(10), i(20)});
  call("gfx_set_pixel", {i(5), i(5)});
  // 200 keeps its top five bits (200 = 11001 000) and repeats them below.
  EXPECT_EQ(call("gfx_get_pixel_red", {i(5), i(5)}).asInt(), 0b11001110);
  EXPECT_EQ(call("gfx_get_pixel_green", {i(5), i(5)}).asInt(), 8);
  EXPECT_EQ(call("gfx_get_pixel_blue", {i(5), i(5)}).asInt(), 16);
  EXPECT_EQ(backingAt(5, 5), at(5, 5));
}

}  // namespace
}  // namespace vantic::testing
