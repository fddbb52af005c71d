// The drawing state and the primitives: retain flag, clear, colours, font,
// pen and brush, pixels, text, lines and shapes.
#include <algorithm>
#include <vector>

#include "builtins/graphics/graphics_builtins.h"
#include "builtins/graphics/shapes.h"
#include "builtins/graphics/surface_painting.h"
#include "builtins/graphics/text_painter.h"

namespace vantic {
namespace {

// What the drawing rows keep between calls on the VM thread.
struct DrawingTools {
  TextPainter text;
  std::vector<QPoint> points;
};

ColourRef colourArgs(const Value* args) { return colourRef(args[0].asInt(), args[1].asInt(), args[2].asInt()); }

QString qtext(const Value& v) {
  std::u16string_view t = v.textView();
  return QString::fromUtf16(t.data(), qsizetype(t.size()));
}

// Runs `change(DrawingState&)` when the host lends a drawing surface.
template <class Change>
void withState(Machine& m, Change change) {
  if (DrawingSurface* s = drawingSurface(m)) change(s->drawing());
}

// --- settings ---------------------------------------------------------------

void retainOn(Machine& m, Value&, int, Value*) { withState(m, [](DrawingState& s) { s.retain = 1; }); }
void retainOff(Machine& m, Value&, int, Value*) { withState(m, [](DrawingState& s) { s.retain = 0; }); }

void setTextBackColour(Machine& m, Value&, int, Value* a) {
  withState(m, [a](DrawingState& s) { s.textBackground = colourArgs(a); });
}
void setTextColour(Machine& m, Value&, int, Value* a) {
  withState(m, [a](DrawingState& s) { s.textColour = colourArgs(a); });
}
void setPixelColour(Machine& m, Value&, int, Value* a) {
  withState(m, [a](DrawingState& s) { s.pixelColour = colourArgs(a); });
}
void setBrush(Machine& m, Value&, int, Value* a) {
  withState(m, [a](DrawingState& s) { s.brush = colourArgs(a); });
}

// Styles 0 solid, 1 dashed and 5 invisible; any other style makes no pen,
// which leaves the default pen. Widths below 1 draw 1 pixel wide.
void setPen(Machine& m, Value&, int, Value* a) {
  withState(m, [a](DrawingState& s) {
    int32_t style = a[0].asInt();
    if (style != int32_t(PenStyle::Solid) && style != int32_t(PenStyle::Dashed) &&
        style != int32_t(PenStyle::Invisible)) {
      s.pen.reset();
      return;
    }
    s.pen = Pen{PenStyle(style), std::max(a[1].asInt(), 1), colourRef(a[2].asInt(), a[3].asInt(), a[4].asInt())};
  });
}

void setTextAngle(Machine& m, Value&, int, Value* a) {
  withState(m, [a](DrawingState& s) { s.font.escapement = a[0].asInt(); });
}

void resetFont(Machine& m, Value&, int, Value*) {
  withState(m, [](DrawingState& s) { s.font = systemFont(); });
}

// A face longer than 31 characters is cut to 31.
void setFont(Machine& m, Value&, int, Value* a) {
  withState(m, [a](DrawingState& s) {
    LogicalFont font;
    font.escapement = s.font.escapement;
    font.orientation = s.font.orientation;
    std::u16string_view face = a[0].textView();
    face = face.substr(0, std::min(face.find(u'\0'), LogicalFont::kFaceUnits - 1));
    face.copy(font.faceName, face.size());
    font.italic = uint8_t(a[1].asInt());
    font.underline = uint8_t(a[2].asInt());
    font.strikeOut = uint8_t(a[3].asInt());
    font.weight = a[4].asInt();
    font.width = a[5].asInt();
    font.height = a[6].asInt();
    s.font = font;
  });
}

void setBackMode(Machine& m, Value& result, int, Value* a) {
  withState(m, [&](DrawingState& s) {
    result.setInt(s.backgroundMode);
    s.backgroundMode = a[0].asInt();
  });
}

void getBackMode(Machine& m, Value& result, int, Value*) {
  withState(m, [&](DrawingState& s) { result.setInt(s.backgroundMode); });
}

// --- pixels -----------------------------------------------------------------

void clear(Machine& m, Value&, int, Value*) {
  if (DrawingSurface* s = drawingSurface(m))
    if (s->drawing().clearToWhite()) s->pictureChanged();
}

void setPixelRow(Machine& m, Value&, int, Value* a) {
  DrawingSurface* s = drawingSurface(m);
  if (!s) return;
  uint32_t pixel = pixelOf(s->drawing().pixelColour);
  int32_t x = a[0].asInt(), y = a[1].asInt();
  paintSurfaces(*s, [&](QImage& image) { return setPixel(image, x, y, pixel); });
}

// The component at `shift` of the pixel shown at (x, y); 255 outside the
// window's client area.
void readPixel(Machine& m, Value& result, const Value* a, int shift) {
  int32_t component = 255;
  if (DrawingSurface* s = drawingSurface(m)) {
    DrawingState& state = s->drawing();
    std::lock_guard guard(state.surfaceLock);
    int32_t x = a[0].asInt(), y = a[1].asInt();
    if (state.client().contains(x, y))
      component = int32_t(reinterpret_cast<const uint32_t*>(state.picture.constScanLine(y))[x] >> shift & 0xFF);
  }
  result.setInt(component);
}

void getPixelRed(Machine& m, Value& result, int, Value* a) { readPixel(m, result, a, 16); }
void getPixelGreen(Machine& m, Value& result, int, Value* a) { readPixel(m, result, a, 8); }
void getPixelBlue(Machine& m, Value& result, int, Value* a) { readPixel(m, result, a, 0); }

// --- text -------------------------------------------------------------------

void text(Machine& m, Value&, int, Value* a) {
  DrawingSurface* s = drawingSurface(m);
  if (!s) return;
  TextPainter& painter = m.state<DrawingTools>().text;
  const DrawingState& state = s->drawing();
  int32_t x = a[0].asInt(), y = a[1].asInt();
  QString shown = qtext(a[2]);
  paintSurfaces(*s, [&](QImage& image) { return painter.draw(image, state, x, y, shown); });
}

void textWidth(Machine& m, Value& result, int, Value* a) {
  DrawingSurface* s = drawingSurface(m);
  result.setInt(s ? m.state<DrawingTools>().text.measure(s->drawing(), qtext(a[0])).width() : 0);
}

void textHeight(Machine& m, Value& result, int, Value* a) {
  DrawingSurface* s = drawingSurface(m);
  result.setInt(s ? m.state<DrawingTools>().text.measure(s->drawing(), qtext(a[0])).height() : 0);
}

// --- shapes -----------------------------------------------------------------

template <class Shape>
// False when there is no surface to draw on.
bool drawShape(Machine& m, Shape shape) {
  DrawingSurface* s = drawingSurface(m);
  if (!s) return false;
  ShapeStyle style = shapeStyle(s->drawing());
  paintSurfaces(*s, [&](QImage& image) { return shape(image, style); });
  return true;
}

QPoint point(const Value* a, int first) { return QPoint(a[first].asInt(), a[first + 1].asInt()); }

void line(Machine& m, Value&, int, Value* a) {
  const QPoint ends[] = {point(a, 0), point(a, 2)};
  drawShape(m, [&](QImage& image, const ShapeStyle& style) { return drawPolyline(image, style, ends); });
}

void rectangle(Machine& m, Value&, int, Value* a) {
  drawShape(m, [&](QImage& image, const ShapeStyle& style) {
    return drawRectangle(image, style, point(a, 0), point(a, 2));
  });
}

// The box comes from centre and radius as they are: a negative radius gives
// an inverted box, which is drawn like the upright one.
void circle(Machine& m, Value&, int, Value* a) {
  int32_t x = a[0].asInt(), y = a[1].asInt(), r = a[2].asInt();
  QPoint from(int32_t(uint32_t(x) - uint32_t(r)), int32_t(uint32_t(y) - uint32_t(r)));
  QPoint to(int32_t(uint32_t(x) + uint32_t(r)), int32_t(uint32_t(y) + uint32_t(r)));
  drawShape(m, [&](QImage& image, const ShapeStyle& style) { return drawEllipse(image, style, from, to); });
}

void ellipse(Machine& m, Value&, int, Value* a) {
  drawShape(m, [&](QImage& image, const ShapeStyle& style) {
    return drawEllipse(image, style, point(a, 0), point(a, 2));
  });
}

void roundedRect(Machine& m, Value&, int, Value* a) {
  drawShape(m, [&](QImage& image, const ShapeStyle& style) {
    return drawRoundedRect(image, style, point(a, 0), point(a, 2), a[4].asInt(), a[5].asInt());
  });
}

// Reads count / 2 points (x, y integer payloads) from applet memory. The
// count is refused (false) when odd or below 4 as an unsigned number; a
// negative count passes that check, so reading also stops at the first
// address that names no value, which bounds it by the memory the applet has.
bool readPoints(Machine& m, const Value* a, std::vector<QPoint>& points) {
  uint32_t count = uint32_t(a[1].asInt());
  if (count < 4 || (count & 1)) return false;
  uint32_t address = uint32_t(a[0].asInt());
  points.clear();
  for (uint32_t k = 0; k < count / 2; ++k) {
    const Value* x = m.cellAt(address + 2 * k);
    const Value* y = x ? m.cellAt(address + 2 * k + 1) : nullptr;
    if (!y) break;
    points.emplace_back(x->asInt(), y->asInt());
  }
  return true;
}

// The point-list rows give -1 when the count is refused or nothing can be
// drawn, and 0 when drawn: a result left from an earlier row (a -1, say)
// would read as this call's.
void polygon(Machine& m, Value& result, int, Value* a) {
  std::vector<QPoint>& points = m.state<DrawingTools>().points;
  bool drawn = readPoints(m, a, points) && drawShape(m, [&](QImage& image, const ShapeStyle& style) {
    return drawPolygon(image, style, points);
  });
  result.setInt(drawn ? 0 : -1);
}

void polyline(Machine& m, Value& result, int, Value* a) {
  std::vector<QPoint>& points = m.state<DrawingTools>().points;
  bool drawn = readPoints(m, a, points) && drawShape(m, [&](QImage& image, const ShapeStyle& style) {
    return drawPolyline(image, style, points);
  });
  result.setInt(drawn ? 0 : -1);
}

}  // namespace

std::span<const BuiltinBinding> drawingBuiltins() {
  static const BuiltinBinding rows[] = {
      {"gfx_retain_on", retainOn},
      {"gfx_retain_off", retainOff},
      {"gfx_clear", clear},
      {"gfx_set_text_back_color", setTextBackColour},
      {"gfx_set_text_color", setTextColour},
      {"gfx_set_text_angle", setTextAngle},
      {"gfx_reset_font", resetFont},
      {"gfx_set_font", setFont},
      {"gfx_set_pen", setPen},
      {"gfx_set_brush", setBrush},
      {"gfx_set_pixel", setPixelRow},
      {"gfx_set_pixel_color", setPixelColour},
      {"gfx_get_pixel_red", getPixelRed},
      {"gfx_get_pixel_green", getPixelGreen},
      {"gfx_get_pixel_blue", getPixelBlue},
      {"gfx_text", text},
      {"gfx_line", line},
      {"gfx_rectangle", rectangle},
      {"gfx_circle", circle},
      {"gfx_ellipse", ellipse},
      {"gfx_rounded_rect", roundedRect},
      {"gfx_text_width", textWidth},
      {"gfx_text_height", textHeight},
      {"gfx_set_back_mode", setBackMode},
      {"gfx_get_back_mode", getBackMode},
      {"gfx_polygon", polygon},
      {"gfx_polyline", polyline},
  };
  return rows;
}

std::span<const BuiltinBinding> graphicsBuiltins() {
  static const std::vector<BuiltinBinding> all = [] {
    std::vector<BuiltinBinding> rows;
    for (auto part : {drawingBuiltins(), bitmapBuiltins()}) rows.insert(rows.end(), part.begin(), part.end());
    return rows;
  }();
  return all;
}

}  // namespace vantic
