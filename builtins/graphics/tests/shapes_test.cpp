// Shape geometry on an offscreen image: end points, exclusive right and
// bottom edges, pen widths, the alternate fill rule, far-away coordinates.
#include <gtest/gtest.h>

#include <vector>

#include "builtins/graphics/shapes.h"

namespace vantic {
namespace {

// Any pixel that is not this green counts as painted.
constexpr uint32_t kBackground = 0xFF00FF00;  // green
constexpr uint32_t kPen = 0xFF000000, kBrush = 0xFFFF0000;

// The image is RGB32. QImage::pixel returns its pixels with an alpha of FF, so they compare equal
// to the constants above, which also carry FF.
class Shapes : public ::testing::Test {
 protected:
  Shapes() : image(64, 64, QImage::Format_RGB32) { image.fill(QColor::fromRgb(kBackground)); }

  // Unless told otherwise, the style is a one-pixel solid pen. The brush is always red.
  ShapeStyle style(int width = 1, bool outline = true, bool dashed = false) const {
    ShapeStyle s;
    s.outline = outline;
    s.dashed = dashed;
    s.penWidth = width;
    s.penPixel = kPen;
    s.brushPixel = kBrush;
    return s;
  }
  // Joins 1x1 rectangles. If no pixel matches, the result is a null QRect, which equals the {}
  // expectations in the tables.
  QRect boundsOf(uint32_t pixel) const {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == pixel) r |= QRect(x, y, 1, 1);
    return r;
  }
  QRect painted() const {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != kBackground) r |= QRect(x, y, 1, 1);
    return r;
  }
  bool isPen(int x, int y) const { return image.pixel(x, y) == kPen; }

  QImage image;
};

// The end point is never painted: from (10, 5) to (0, 5) paints x = 10 down to 1. A line with
// equal ends paints nothing.
TEST_F(Shapes, LinesLeaveOutTheirEndPoint) {
  struct Case {
    QPoint from, to;
    QRect painted;
  } cases[] = {
      {{0, 0}, {10, 0}, {0, 0, 10, 1}},     // pixels 0 to 9 of row 0
      {{10, 5}, {0, 5}, {1, 5, 10, 1}},     // right to left: 10 down to 1
      {{3, 2}, {3, 9}, {3, 2, 1, 7}},       // vertical
      {{0, 0}, {5, 5}, {0, 0, 5, 5}},       // diagonal
      {{7, 7}, {7, 7}, {}},                 // no length: nothing
  };
  for (const Case& c : cases) {
    image.fill(QColor::fromRgb(kBackground));
    const QPoint ends[] = {c.from, c.to};
    drawPolyline(image, style(), ends);
    EXPECT_EQ(painted(), c.painted) << c.from.x() << "," << c.from.y() << " to " << c.to.x() << "," << c.to.y();
  }
  // A shallow line steps one row at the half-way mark.
  image.fill(QColor::fromRgb(kBackground));
  // A 10 by 2 line moves down a row between x = 2 and 3 and again between 7 and 8. The end (10, 2)
  // stays unpainted.
  const QPoint shallow[] = {{0, 0}, {10, 2}};
  drawPolyline(image, style(), shallow);
  EXPECT_TRUE(isPen(0, 0) && isPen(2, 0) && isPen(3, 1) && isPen(7, 1) && isPen(8, 2) && isPen(9, 2));
  EXPECT_FALSE(isPen(10, 2));
}

TEST_F(Shapes, PolylinesPaintEveryCornerButTheLastPoint) {
  const QPoint points[] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}};
  // The return value is the bounding box of the pixels drawn. The corners (6, 1) and (6, 6) are
  // painted, and the run stops at (2, 6), just before the last point.
  QRect changed = drawPolyline(image, style(), points);
  EXPECT_TRUE(isPen(6, 1));
  EXPECT_TRUE(isPen(6, 6));
  EXPECT_TRUE(isPen(2, 6));
  EXPECT_FALSE(isPen(1, 6));
  EXPECT_EQ(changed, QRect(1, 1, 6, 6));
}

// A line spanning ±2e9 must cover all 64 columns of row 10. A steep line between the int32
// extremes must cover all 64 rows. A rectangle over the whole int32 range must fill the middle of
// the image with the brush.
TEST_F(Shapes, FarAwayCoordinatesAreCutNotWalked) {
  const QPoint ends[] = {{-2000000000, 10}, {2000000000, 10}};
  drawPolyline(image, style(), ends);
  EXPECT_EQ(painted(), QRect(0, 10, 64, 1));
  image.fill(QColor::fromRgb(kBackground));
  const QPoint steep[] = {{5, -2147483647 - 1}, {6, 2147483647}};
  drawPolyline(image, style(), steep);
  EXPECT_EQ(painted().height(), 64);
  drawRectangle(image, style(), {-2147483647 - 1, -2147483647 - 1}, {2147483647, 2147483647});
  EXPECT_EQ(image.pixel(30, 30), kBrush);
}

TEST_F(Shapes, RectangleBoxesExcludeRightAndBottom) {
  struct Case {
    QPoint a, b;
    ShapeStyle style;
    QRect painted;
    QRect brush;
  };
  const Case cases[] = {
      {{10, 10}, {20, 16}, style(), {10, 10, 10, 6}, {11, 11, 8, 4}},
      {{20, 16}, {10, 10}, style(), {10, 10, 10, 6}, {11, 11, 8, 4}},          // corners swapped
      {{10, 10}, {20, 16}, style(1, false), {10, 10, 9, 5}, {10, 10, 9, 5}},   // no pen: one smaller
      {{10, 10}, {20, 16}, style(3), {9, 9, 12, 8}, {12, 12, 6, 2}},           // wide pen centred on the edge
      {{10, 10}, {10, 16}, style(), {}, {}},                                   // empty
  };
  for (const Case& c : cases) {
    image.fill(QColor::fromRgb(kBackground));
    drawRectangle(image, c.style, c.a, c.b);
    EXPECT_EQ(painted(), c.painted);
    EXPECT_EQ(boundsOf(kBrush), c.brush);
  }
}

TEST_F(Shapes, DashedRectangleOutline) {
  // The top edge starts with a dash at x = 0. The interior is still brushed.
  drawRectangle(image, style(1, true, true), {0, 0}, {40, 10});
  // The dashes run on around the corners: 18 on, 6 off.
  for (int x = 0; x < 18; ++x) EXPECT_TRUE(isPen(x, 0)) << x;
  for (int x = 18; x < 24; ++x) EXPECT_FALSE(isPen(x, 0)) << x;
  EXPECT_TRUE(isPen(24, 0));
  EXPECT_EQ(image.pixel(5, 5), kBrush);
}

// The painted box is checked against the corners, given in either order, with the right and bottom
// edges excluded. Without a pen it shrinks to 19x9. Each pixel is then compared with its mirror
// about the painted box, and the box centre must be brush.
TEST_F(Shapes, EllipsesFillTheirBoxAndNoMore) {
  struct Case {
    QPoint a, b;
    ShapeStyle style;
    QRect painted;
  };
  const Case cases[] = {
      {{10, 10}, {30, 20}, style(), {10, 10, 20, 10}},
      {{30, 20}, {10, 10}, style(), {10, 10, 20, 10}},
      {{10, 10}, {31, 31}, style(), {10, 10, 21, 21}},
      {{10, 10}, {30, 20}, style(1, false), {10, 10, 19, 9}},
  };
  for (const Case& c : cases) {
    image.fill(QColor::fromRgb(kBackground));
    drawEllipse(image, c.style, c.a, c.b);
    QRect p = painted();
    EXPECT_EQ(p, c.painted);
    // Mirror-symmetric in both directions.
    for (int y = p.top(); y <= p.bottom(); ++y)
      for (int x = p.left(); x <= p.right(); ++x) {
        int mx = p.left() + p.right() - x, my = p.top() + p.bottom() - y;
        ASSERT_EQ(image.pixel(x, y), image.pixel(mx, y)) << x << "," << y;
        ASSERT_EQ(image.pixel(x, y), image.pixel(x, my)) << x << "," << y;
      }
    EXPECT_EQ(image.pixel(p.center()), kBrush);
  }
}

// A 10x10 corner ellipse leaves the corner pixel (10, 10) green. The middles of the top and left
// edges are pen, and (25, 20) inside is brush.
TEST_F(Shapes, RoundedRectanglesKeepTheirBoxAndRoundTheCorners) {
  drawRoundedRect(image, style(), {10, 10}, {40, 30}, 10, 10);
  EXPECT_EQ(painted(), QRect(10, 10, 30, 20));
  EXPECT_EQ(image.pixel(10, 10), kBackground);  // the corner is cut off
  EXPECT_TRUE(isPen(25, 10));
  EXPECT_TRUE(isPen(10, 20));
  EXPECT_EQ(image.pixel(25, 20), kBrush);
}

// The star's centre (32, 35) is enclosed twice, so the even-odd rule leaves it green, while the
// tip at (32, 12) is filled. For the square with corners 10..20, the brush alone covers 10..19.
// Adding the pen brings in column and row 20, giving 11x11.
TEST_F(Shapes, PolygonsFillByTheAlternateRule) {
  // A five-pointed star drawn in one stroke: its centre is inside twice.
  const QPoint star[] = {{32, 2}, {50, 60}, {2, 22}, {62, 22}, {14, 60}};
  drawPolygon(image, style(1, false), star);
  EXPECT_EQ(image.pixel(32, 35), kBackground);
  EXPECT_EQ(image.pixel(32, 12), kBrush);
  // The fill leaves out the right column and the bottom row; the pen covers
  // the corner points.
  image.fill(QColor::fromRgb(kBackground));
  const QPoint square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  drawPolygon(image, style(1, false), square);
  EXPECT_EQ(boundsOf(kBrush), QRect(10, 10, 10, 10));
  drawPolygon(image, style(), square);
  EXPECT_EQ(painted(), QRect(10, 10, 11, 11));
}

// A 5-wide pen on row 20 must reach rows 18 and 22 and stay within rows 17 to 23.
TEST_F(Shapes, WidePensReachOutByHalfTheirWidth) {
  const QPoint ends[] = {{10, 20}, {40, 20}};
  drawPolyline(image, style(5), ends);
  QRect p = painted();
  EXPECT_GE(p.top(), 17);
  EXPECT_LE(p.bottom(), 23);
  EXPECT_TRUE(isPen(25, 18) && isPen(25, 22));
}

}  // namespace
}  // namespace vantic
