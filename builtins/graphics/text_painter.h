// Text in the drawing state's font: the font made from its description
// (kept while the description stays the same), text drawn with its top-left
// corner at a point and turned by the escapement, and text measured as
// multi-line text.
#pragma once

#include <optional>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "builtins/graphics/drawing_state.h"

namespace vantic {

// The font for a description: the face (the system face when empty), a
// negative height as the character height and a positive one as the cell
// height in pixels (0: the system font's), the average character width (0:
// the face's own), weight, italic, underline and strike-out. Glyphs are not
// smoothed, so text has exactly the text colour.
QFont fontOf(const LogicalFont& description);

class TextPainter {
 public:
  // Draws `text` (up to its first zero) with the top-left corner of its cell
  // at (x, y) in the state's font, text colour and background mode; returns
  // the area it may have changed.
  QRect draw(QImage& image, const DrawingState& state, int32_t x, int32_t y, const QString& text);
  // Width of the widest line and height of all lines; lines end at CR LF,
  // LF or CR.
  QSize measure(const DrawingState& state, const QString& text);

 private:
  const QFontMetrics& use(const LogicalFont& description);

  std::optional<LogicalFont> key_;
  QFont font_;
  std::optional<QFontMetrics> metrics_;
};

}  // namespace vantic
