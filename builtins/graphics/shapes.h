// Shapes on one image with the platform's geometry: a line's end point is
// not painted, the boxes of rectangles, ellipses and rounded rectangles
// leave out their right column and bottom row, polygons fill by the
// alternate rule, and nothing is smoothed. Each function returns the area
// it may have changed.
#pragma once

#include <cstdint>
#include <span>

#include <QImage>
#include <QPoint>
#include <QRect>

#include "builtins/graphics/drawing_state.h"

namespace vantic {

// The pen and brush of one drawing call, as pixels.
struct ShapeStyle {
  bool outline = true;      // false: the invisible pen
  bool dashed = false;
  int32_t penWidth = 1;
  uint32_t penPixel = 0xFF000000;
  uint32_t brushPixel = 0xFFFFFFFF;
};

ShapeStyle shapeStyle(const DrawingState& state);

// Sets one pixel when it lies on the image.
QRect setPixel(QImage& image, int32_t x, int32_t y, uint32_t pixel);
// Fills [left, right) x [top, bottom) (cut to the image).
QRect fillBox(QImage& image, int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t pixel);

// An open line through the points; the last point is not painted. With
// `closed` the line returns to the first point.
QRect drawPolyline(QImage& image, const ShapeStyle& style, std::span<const QPoint> points, bool closed = false);
QRect drawRectangle(QImage& image, const ShapeStyle& style, QPoint corner1, QPoint corner2);
QRect drawEllipse(QImage& image, const ShapeStyle& style, QPoint corner1, QPoint corner2);
QRect drawRoundedRect(QImage& image, const ShapeStyle& style, QPoint corner1, QPoint corner2, int32_t cornerWidth,
                      int32_t cornerHeight);
QRect drawPolygon(QImage& image, const ShapeStyle& style, std::span<const QPoint> points);

}  // namespace vantic
