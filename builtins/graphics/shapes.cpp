#include "builtins/graphics/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include <QPainter>
#include <QPainterPath>
#include <climits>

namespace vantic {
namespace {

// The dashed pen: 18 pixels drawn, 6 left out, along the whole line.
constexpr int64_t kDashOn = 18;
constexpr int64_t kDashPeriod = 24;

QRect boxOf(int64_t left, int64_t top, int64_t right, int64_t bottom, const QImage& image) {
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, image.width());
  bottom = std::min<int64_t>(bottom, image.height());
  if (right <= left || bottom <= top) return {};
  return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

// Both corners in order: left <= right, top <= bottom.
struct Box {
  int64_t left, top, right, bottom;
  Box(QPoint a, QPoint b)
      : left(std::min(a.x(), b.x())),
        top(std::min(a.y(), b.y())),
        right(std::max(a.x(), b.x())),
        bottom(std::max(a.y(), b.y())) {}
  bool empty() const { return right <= left || bottom <= top; }
};

// The box of a closed shape: without a pen the platform leaves out one more
// column and row.
Box shapeBox(QPoint a, QPoint b, const ShapeStyle& style) {
  Box box(a, b);
  if (!style.outline) {
    box.right -= 1;
    box.bottom -= 1;
  }
  return box;
}

// --- lines -------------------------------------------------------------------

// One segment of a one-pixel line, from `a` towards `b` with `b` left out,
// stepping along the longer axis and rounding the other to the nearest
// pixel. Only the steps that land on the image are visited.
void drawSegment(QImage& image, QPoint a, QPoint b, const ShapeStyle& style, int64_t& dashPosition, QRect& changed) {
  const int64_t dx = int64_t(b.x()) - a.x(), dy = int64_t(b.y()) - a.y();
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const bool xMajor = adx >= ady;
  const int64_t steps = xMajor ? adx : ady;
  if (steps == 0) return;
  const int64_t major0 = xMajor ? a.x() : a.y(), minor0 = xMajor ? a.y() : a.x();
  const int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1, minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t majorLength = steps, minorLength = xMajor ? ady : adx;
  const int64_t majorLimit = xMajor ? image.width() : image.height();
  const int64_t minorLimit = xMajor ? image.height() : image.width();

  int64_t first = 0, last = steps - 1;
  if (majorSign > 0) {
    first = std::max<int64_t>(first, -major0);
    last = std::min<int64_t>(last, majorLimit - 1 - major0);
  } else {
    first = std::max<int64_t>(first, major0 - (majorLimit - 1));
    last = std::min<int64_t>(last, major0);
  }
  for (int64_t t = first; t <= last; ++t) {
    if (style.dashed && (dashPosition + t) % kDashPeriod >= kDashOn) continue;
    __int128 offset = (__int128(2) * t * minorLength + majorLength) / (__int128(2) * majorLength);
    int64_t minor = minor0 + minorSign * int64_t(offset);
    if (minor < 0 || minor >= minorLimit) continue;
    int64_t major = major0 + majorSign * t;
    int x = int(xMajor ? major : minor), y = int(xMajor ? minor : major);
    reinterpret_cast<uint32_t*>(image.scanLine(y))[x] = style.penPixel;
    changed |= QRect(x, y, 1, 1);
  }
  dashPosition += steps;
}

QRect drawThinPolyline(QImage& image, const ShapeStyle& style, std::span<const QPoint> points, bool closed) {
  QRect changed;
  int64_t dash = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) drawSegment(image, points[i], points[i + 1], style, dash, changed);
  if (closed && points.size() > 1) drawSegment(image, points.back(), points.front(), style, dash, changed);
  return changed;
}

// Wide pens go through Qt's stroker: round ends and joins, centred on the
// pixels the line runs through.
QRect drawWidePolyline(QImage& image, const ShapeStyle& style, std::span<const QPoint> points, bool closed) {
  QPainterPath path;
  path.moveTo(QPointF(points[0]) + QPointF(0.5, 0.5));
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(QPointF(points[i]) + QPointF(0.5, 0.5));
  if (closed) path.closeSubpath();
  QPen pen(QColor::fromRgb(style.penPixel), style.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  if (style.dashed) pen.setDashPattern({qreal(kDashOn) / style.penWidth, qreal(kDashPeriod - kDashOn) / style.penWidth});
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
  }
  QRectF r = path.boundingRect();
  int64_t margin = style.penWidth + 1;
  return boxOf(int64_t(std::floor(r.left())) - margin, int64_t(std::floor(r.top())) - margin,
               int64_t(std::ceil(r.right())) + margin, int64_t(std::ceil(r.bottom())) + margin, image);
}

// --- ellipses and rounded rectangles ------------------------------------------

// The pixels of a box [left, right) x [top, bottom) whose corners are
// rounded by quarter ellipses of rx by ry (an ellipse when they are half the
// box), row by row: a pixel belongs to it when its centre lies inside. Both
// sides of a row come from one inset, so the shape is exactly symmetric.
struct RoundedBox {
  int64_t left, top, right, bottom;
  double rx, ry;

  struct Span {
    int64_t first = 1, last = 0;  // inclusive; empty when first > last
    bool empty() const { return first > last; }
  };

  Span span(int64_t y) const {
    if (y < top || y >= bottom || right <= left) return {};
    double centre = double(y) + 0.5, dy = 0;
    if (ry > 0 && centre < top + ry) dy = (top + ry - centre) / ry;
    else if (ry > 0 && centre > bottom - ry) dy = (centre - (bottom - ry)) / ry;
    if (dy >= 1) return {};
    int64_t inset = std::max<int64_t>(0, int64_t(std::ceil(rx - rx * std::sqrt(1 - dy * dy) - 0.5)));
    return {left + inset, right - 1 - inset};
  }
  // Grown by `before` on the left and top and by `after` on the right and
  // bottom, the corners with it (negative values shrink it).
  RoundedBox grown(int64_t before, int64_t after) const {
    double d = double(before + after) / 2;
    return {left - before, top - before, right + after, bottom + after, std::max(0.0, rx + d), std::max(0.0, ry + d)};
  }
};

RoundedBox roundedBox(const Box& b, double rx, double ry) {
  double w = double(b.right - b.left), h = double(b.bottom - b.top);
  return {b.left, b.top, b.right, b.bottom, std::min(rx, w / 2), std::min(ry, h / 2)};
}

// The rows of the image that a box can touch.
std::pair<int64_t, int64_t> rowsOf(const RoundedBox& box, const QImage& image) {
  return {std::max<int64_t>(box.top, 0), std::min<int64_t>(box.bottom, image.height())};
}

QRect fillRounded(QImage& image, const RoundedBox& box, uint32_t pixel) {
  QRect changed;
  auto [from, to] = rowsOf(box, image);
  for (int64_t y = from; y < to; ++y) {
    RoundedBox::Span s = box.span(y);
    if (!s.empty()) changed |= fillBox(image, s.first, y, s.last + 1, y + 1, pixel);
  }
  return changed;
}

// The pixels of a run of the outline that the dash pattern keeps: the
// position along the outline is taken from the angle around the centre.
QRect dashedRun(QImage& image, const RoundedBox& box, int64_t y, int64_t first, int64_t last, uint32_t pixel) {
  QRect changed;
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  const double radius = (box.right - box.left + box.bottom - box.top) / 4.0;
  for (int64_t x = std::max<int64_t>(first, 0); x <= std::min<int64_t>(last, image.width() - 1); ++x) {
    double along = (std::atan2(y + 0.5 - cy, x + 0.5 - cx) + std::numbers::pi) * radius;
    if (std::fmod(along, double(kDashPeriod)) < kDashOn) changed |= setPixel(image, int(x), int(y), pixel);
  }
  return changed;
}

// A one-pixel outline: the pixels of the shape with a neighbour above,
// below, left or right outside it.
QRect outlineRounded(QImage& image, const RoundedBox& box, const ShapeStyle& style) {
  QRect changed;
  auto run = [&](int64_t y, int64_t first, int64_t last) {
    if (first > last) return;
    changed |= style.dashed ? dashedRun(image, box, y, first, last, style.penPixel)
                            : fillBox(image, first, y, last + 1, y + 1, style.penPixel);
  };
  auto [from, to] = rowsOf(box, image);
  for (int64_t y = from; y < to; ++y) {
    RoundedBox::Span s = box.span(y), above = box.span(y - 1), below = box.span(y + 1);
    if (s.empty()) continue;
    int64_t innerFirst = s.last + 1, innerLast = s.last;
    if (!above.empty() && !below.empty()) {
      innerFirst = std::max({s.first + 1, above.first, below.first});
      innerLast = std::min({s.last - 1, above.last, below.last});
    }
    if (innerFirst > innerLast) {
      run(y, s.first, s.last);
      continue;
    }
    run(y, s.first, innerFirst - 1);
    run(y, innerLast + 1, s.last);
  }
  return changed;
}

// A wide pen: the band between the box grown outwards by part of the pen
// and that grown box shrunk by the pen's width, so the pen is centred on
// the border pixels.
QRect bandRounded(QImage& image, const RoundedBox& box, const ShapeStyle& style) {
  const int64_t w = style.penWidth, half = w / 2;
  RoundedBox outer = box.grown(half, w - 1 - half);
  RoundedBox inner = outer.grown(-w, -w);
  QRect changed;
  auto [from, to] = rowsOf(outer, image);
  for (int64_t y = from; y < to; ++y) {
    RoundedBox::Span o = outer.span(y), i = inner.span(y);
    if (o.empty()) continue;
    if (i.empty()) {
      changed |= fillBox(image, o.first, y, o.last + 1, y + 1, style.penPixel);
      continue;
    }
    changed |= fillBox(image, o.first, y, std::min(i.first, o.last + 1), y + 1, style.penPixel);
    changed |= fillBox(image, std::max(i.last + 1, o.first), y, o.last + 1, y + 1, style.penPixel);
  }
  return changed;
}

QRect drawRounded(QImage& image, const ShapeStyle& style, const RoundedBox& box) {
  QRect changed = fillRounded(image, box, style.brushPixel);
  if (!style.outline) return changed;
  return changed | (style.penWidth == 1 ? outlineRounded(image, box, style) : bandRounded(image, box, style));
}

}  // namespace

ShapeStyle shapeStyle(const DrawingState& state) {
  ShapeStyle style;
  style.brushPixel = pixelOf(state.brush);
  if (state.pen) {
    style.outline = state.pen->style != PenStyle::Invisible;
    style.dashed = state.pen->style == PenStyle::Dashed;
    style.penWidth = std::max(state.pen->width, 1);
    style.penPixel = pixelOf(state.pen->colour);
  }
  return style;
}

QRect setPixel(QImage& image, int32_t x, int32_t y, uint32_t pixel) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return {};
  reinterpret_cast<uint32_t*>(image.scanLine(y))[x] = pixel;
  return QRect(x, y, 1, 1);
}

QRect fillBox(QImage& image, int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t pixel) {
  QRect box = boxOf(left, top, right, bottom, image);
  for (int y = box.top(); y <= box.bottom(); ++y)
    std::fill_n(reinterpret_cast<uint32_t*>(image.scanLine(y)) + box.left(), box.width(), pixel);
  return box;
}

QRect drawPolyline(QImage& image, const ShapeStyle& style, std::span<const QPoint> points, bool closed) {
  if (!style.outline || points.size() < 2) return {};
  if (style.penWidth == 1) return drawThinPolyline(image, style, points, closed);
  return drawWidePolyline(image, style, points, closed);
}

QRect drawRectangle(QImage& image, const ShapeStyle& style, QPoint corner1, QPoint corner2) {
  Box b = shapeBox(corner1, corner2, style);
  if (b.empty()) return {};
  QRect changed = fillBox(image, b.left, b.top, b.right, b.bottom, style.brushPixel);
  if (!style.outline) return changed;
  if (style.penWidth == 1 && style.dashed) {
    const QPoint corners[] = {QPoint(int(b.left), int(b.top)), QPoint(int(b.right - 1), int(b.top)),
                              QPoint(int(b.right - 1), int(b.bottom - 1)), QPoint(int(b.left), int(b.bottom - 1))};
    return changed | drawThinPolyline(image, style, corners, true);
  }
  // The pen is centred on the border pixels; a wide one reaches outwards by
  // half its width.
  const int64_t w = style.penWidth, half = w / 2;
  const int64_t outerL = b.left - half, outerT = b.top - half;
  const int64_t outerR = b.right - 1 - half + w, outerB = b.bottom - 1 - half + w;
  const int64_t innerL = outerL + w, innerT = outerT + w, innerR = outerR - w, innerB = outerB - w;
  const uint32_t pen = style.penPixel;
  changed |= fillBox(image, outerL, outerT, outerR, std::min(innerT, outerB), pen);
  changed |= fillBox(image, outerL, std::max(innerB, outerT), outerR, outerB, pen);
  changed |= fillBox(image, outerL, innerT, std::min(innerL, outerR), innerB, pen);
  changed |= fillBox(image, std::max(innerR, outerL), innerT, outerR, innerB, pen);
  return changed;
}

QRect drawEllipse(QImage& image, const ShapeStyle& style, QPoint corner1, QPoint corner2) {
  Box b = shapeBox(corner1, corner2, style);
  if (b.empty()) return {};
  return drawRounded(image, style, roundedBox(b, (b.right - b.left) / 2.0, (b.bottom - b.top) / 2.0));
}

QRect drawRoundedRect(QImage& image, const ShapeStyle& style, QPoint corner1, QPoint corner2, int32_t cornerWidth,
                      int32_t cornerHeight) {
  Box b = shapeBox(corner1, corner2, style);
  if (b.empty()) return {};
  return drawRounded(image, style,
                     roundedBox(b, std::abs(double(cornerWidth)) / 2, std::abs(double(cornerHeight)) / 2));
}

// Filled by the alternate rule, row by row: a pixel is inside when a line
// from its centre crosses the polygon's edges an odd number of times. The
// right column and bottom row of an upright rectangle stay outside, as for
// rectangles; the pen then outlines the points themselves.
QRect drawPolygon(QImage& image, const ShapeStyle& style, std::span<const QPoint> points) {
  if (points.empty()) return {};
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (QPoint p : points) {
    top = std::min<int64_t>(top, p.y());
    bottom = std::max<int64_t>(bottom, p.y());
  }
  QRect changed;
  std::vector<double> crossings;
  const size_t n = points.size();
  for (int64_t y = std::max<int64_t>(top, 0); y < std::min<int64_t>(bottom, image.height()); ++y) {
    const double centre = double(y) + 0.5;
    crossings.clear();
    for (size_t i = 0; i < n; ++i) {
      QPoint a = points[i], b = points[(i + 1) % n];
      if (a.y() == b.y()) continue;
      double y0 = a.y(), y1 = b.y();
      if (centre < std::min(y0, y1) || centre >= std::max(y0, y1)) continue;
      crossings.push_back(a.x() + (centre - y0) * (double(b.x()) - a.x()) / (y1 - y0));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      int64_t first = int64_t(std::ceil(crossings[k] - 0.5)), end = int64_t(std::ceil(crossings[k + 1] - 0.5));
      changed |= fillBox(image, first, y, end, y + 1, style.brushPixel);
    }
  }
  return changed | drawPolyline(image, style, points, true);
}

}  // namespace vantic
