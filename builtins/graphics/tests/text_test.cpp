// Text through the rows: opaque and transparent cells, the angle, the font
// description, measuring.
#include <QFontInfo>

#include "builtins/graphics/tests/graphics_fixture.h"
#include "builtins/graphics/text_painter.h"

namespace vantic::testing {
namespace {

// Both images start red, the text blue (0,0,255) and its background green. Any red left inside a
// cell is a pixel the text did not touch.
class TextRows : public GraphicsFixture {
 protected:
  TextRows() {
    fill(kRed);
    call("gfx_set_text_color", {i(0), i(0), i(255)});
    call("gfx_set_text_back_color", {i(0), i(255), i(0)});
  }
  // Measured through the gfx_text_width and gfx_text_height built-ins, in whatever font the state
  // currently holds.
  int width(std::u16string_view text) { return call("gfx_text_width", {s(text)}).asInt(); }
  int height(std::u16string_view text) { return call("gfx_text_height", {s(text)}).asInt(); }
};

// In opaque mode every cell pixel is blue or green and no red remains. After gfx_set_back_mode 1
// no green appears: the cell is blue glyphs over the untouched red.
TEST_F(TextRows, OpaqueFillsTheCellTransparentLeavesItsPixels) {
  const QRect cell(20, 30, width(u"Wave"), height(u"Wave"));
  ASSERT_GT(cell.width(), 10);
  ASSERT_GT(cell.height(), 8);

  call("gfx_text", {i(20), i(30), s(u"Wave")});  // opaque by default
  EXPECT_EQ(countOf(kRed, cell), 0);
  EXPECT_GT(countOf(kBlue, cell), 20);
  EXPECT_EQ(countOf(kBlue, cell) + countOf(kGreen, cell), cell.width() * cell.height());
  EXPECT_EQ(boundsOf(kGreen) | boundsOf(kBlue), cell);

  fill(kRed);
  call("gfx_set_back_mode", {i(1)});
  call("gfx_text", {i(20), i(30), s(u"Wave")});
  EXPECT_EQ(countOf(kGreen, cell), 0);
  EXPECT_GT(countOf(kBlue, cell), 20);
  EXPECT_EQ(countOf(kBlue, cell) + countOf(kRed, cell), cell.width() * cell.height());
  EXPECT_TRUE(cell.contains(boundsOf(kBlue)));
}

// The angle 900 is in tenths of a degree. Turned that way, the w-by-h cell becomes h wide and w
// high and ends just above row 150. Its box is QRect(50, 150 - w, h, w).
TEST_F(TextRows, AngleTurnsTextCounterClockwiseAndResetFontStraightensIt) {
  const int w = width(u"Turned"), h = height(u"Turned");
  call("gfx_set_text_angle", {i(900)});
  EXPECT_EQ(width(u"Turned"), w);  // measuring ignores the angle
  call("gfx_text", {i(50), i(150), s(u"Turned")});
  // The cell now rises from (50, 150): h wide, w high, above the point.
  EXPECT_EQ(boundsOf(kGreen) | boundsOf(kBlue), QRect(50, 150 - w, h, w));

  // The angle survives a new font, not a reset.
  call("gfx_set_font", {s(u"DejaVu Sans"), i(0), i(0), i(0), i(700), i(0), i(-14)});
  fill(kRed);
  call("gfx_text", {i(50), i(150), s(u"Turned")});
  QRect turned = boundsOf(kGreen) | boundsOf(kBlue);
  EXPECT_GT(turned.height(), turned.width());
  EXPECT_EQ(turned.bottom(), 149);

  call("gfx_reset_font");
  fill(kRed);
  call("gfx_text", {i(50), i(150), s(u"Turned")});
  EXPECT_EQ(boundsOf(kGreen) | boundsOf(kBlue), QRect(50, 150, w, h));
}

// The height is the line height times the line count, with CR LF, LF and CR each ending one line.
// The width is that of the widest line, and text stops at an embedded zero.
TEST_F(TextRows, MeasuresLinesAsMultiLineText) {
  const int line = height(u"x");
  EXPECT_GT(line, 0);
  EXPECT_EQ(height(u"ab\nabcd"), 2 * line);
  EXPECT_EQ(height(u"a\r\nb\rc"), 3 * line);
  EXPECT_EQ(width(u"ab\nabcd"), width(u"abcd"));
  EXPECT_GT(width(u"abcd"), width(u"ab"));
  EXPECT_EQ(width(u""), 0);
  EXPECT_EQ(width(u"ab\0cd"), width(u"ab"));
}

// The gfx_set_font arguments are face, italic, underline, strike-out, weight, width and height.
// The face is cut to its first 31 units. The value 300 is kept only as the byte uint8_t(300), and
// the angle set beforehand stays in the escapement.
TEST_F(TextRows, FontDescriptionFields) {
  call("gfx_set_text_angle", {i(450)});
  call("gfx_set_font", {s(u"A face name that is much longer than thirty-one characters"), i(1), i(2), i(300),
                        i(700), i(0), i(-20)});
  const LogicalFont& font = state().font;
  EXPECT_EQ(std::u16string(font.faceName), u"A face name that is much longer");
  EXPECT_EQ(font.escapement, 450);
  EXPECT_EQ(font.italic, 1);
  EXPECT_EQ(font.underline, 2);
  EXPECT_EQ(font.strikeOut, uint8_t(300));
  EXPECT_EQ(font.weight, 700);
  EXPECT_EQ(font.height, -20);

  // Heights: negative for the character height, positive for the cell.
  call("gfx_set_font", {s(u"DejaVu Sans"), i(0), i(0), i(0), i(400), i(0), i(-20)});
  int big = height(u"x");
  call("gfx_set_font", {s(u"DejaVu Sans"), i(0), i(0), i(0), i(400), i(0), i(-10)});
  EXPECT_LT(height(u"x"), big);
  call("gfx_set_font", {s(u"DejaVu Sans"), i(0), i(0), i(0), i(400), i(0), i(30)});
  EXPECT_NEAR(height(u"x"), 30, 2);
  // Width: a wider average character makes wider text.
  int normal = width(u"mmmm");
  call("gfx_set_font", {s(u"DejaVu Sans"), i(0), i(0), i(0), i(400), i(40), i(30)});
  EXPECT_GT(width(u"mmmm"), normal);
}

// With only the flags changed, the system description still gives a 12-pixel size, and its face
// resolves to DejaVu Sans.
TEST(FontOf, BoldItalicFromTheDescription) {
  LogicalFont d = systemFont();
  d.weight = 700;
  d.italic = 1;
  d.underline = 1;
  QFont font = fontOf(d);
  EXPECT_TRUE(font.bold());
  EXPECT_TRUE(font.italic());
  EXPECT_TRUE(font.underline());
  EXPECT_EQ(font.pixelSize(), 12);
  EXPECT_EQ(QFontInfo(fontOf(systemFont())).family(), QStringLiteral("DejaVu Sans"));
}

}  // namespace
}  // namespace vantic::testing
