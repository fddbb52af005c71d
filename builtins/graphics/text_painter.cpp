/*
 * Builds a QFont from a LogicalFont description, then draws or measures text with it. Both draw
 * and measure call use() first, which rebuilds font_ and metrics_ only when the description
 * differs from the one kept in key_. The cache therefore always matches the last description
 * either method saw. draw paints on the image through a QPainter that is moved to the point and
 * turned by the escapement. It then maps the text cell, widened by a margin, through that same
 * transform to report the area it may have touched.
 */
#include "builtins/graphics/text_painter.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QStringList>
#include <QTransform>

namespace vantic {
namespace {

// The face is at most kFaceUnits UTF-16 units and stops at the first zero unit. A name that fills
// every unit has no zero and uses all of them.
QString faceOf(const LogicalFont& d) {
  size_t length = 0;
  while (length < LogicalFont::kFaceUnits && d.faceName[length]) ++length;
  if (length == 0) return faceOf(systemFont());
  return QString::fromUtf16(d.faceName, qsizetype(length));
}

// Everything from the first U+0000 on is dropped, so "ab\0cd" is treated as "ab" both when drawn
// and when measured.
QString untilZero(const QString& text) {
  qsizetype zero = text.indexOf(QChar(0));
  return zero < 0 ? text : text.left(zero);
}

}  // namespace

QFont fontOf(const LogicalFont& d) {
  QFont font(faceOf(d));
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  font.setHintingPreference(QFont::PreferFullHinting);
  // A height of 0 takes the system font's height. The wide int64_t type lets -height be taken even
  // for the most negative int32 value.
  int64_t height = d.height == 0 ? systemFont().height : d.height;
  if (height < 0) {
    font.setPixelSize(int(std::clamp<int64_t>(-height, 1, 2048)));
  } else {
    // A cell height: the character height that gives cells of that height.
    int cell = int(std::clamp<int64_t>(height, 1, 2048));
    font.setPixelSize(cell);
    int natural = QFontMetrics(font).height();
    if (natural > 0) font.setPixelSize(std::max(1, int(std::lround(double(cell) * cell / natural))));
  }
  // The stretch is the percentage that makes the average character |width| pixels wide. For width
  // 40 and natural 8: 40 * 100 / 8 = 500, clamped to 1..4000.
  if (d.width != 0) {
    int natural = QFontMetrics(font).averageCharWidth();
    if (natural > 0) font.setStretch(int(std::clamp<int64_t>(std::llabs(d.width) * 100 / natural, 1, 4000)));
  }
  // A weight of 0 means 400. Other values are clamped into 1..1000 before the cast to
  // QFont::Weight.
  font.setWeight(QFont::Weight(std::clamp(d.weight == 0 ? 400 : d.weight, 1, 1000)));
  font.setItalic(d.italic != 0);
  font.setUnderline(d.underline != 0);
  font.setStrikeOut(d.strikeOut != 0);
  return font;
}

// The returned reference points into metrics_ and follows whichever description was used last.
const QFontMetrics& TextPainter::use(const LogicalFont& description) {
  if (!key_ || !(*key_ == description)) {
    font_ = fontOf(description);
    metrics_.emplace(font_);
    key_ = description;
  }
  return *metrics_;
}

QRect TextPainter::draw(QImage& image, const DrawingState& state, int32_t x, int32_t y, const QString& text) {
  const QString shown = untilZero(text);
  if (shown.isEmpty()) return {};
  const QFontMetrics& metrics = use(state.font);
  // The cell sits at the painter origin. Translating first and rotating second turns the cell
  // about its top-left corner at (x, y).
  const QRect cell(0, 0, metrics.horizontalAdvance(shown), metrics.height());
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.translate(x, y);
  // The escapement is in tenths of a degree, counter-clockwise. Qt turns clockwise with y pointing
  // down, so 900 becomes rotate(-90). Whole turns skip the rotation entirely.
  if (state.font.escapement % 3600 != 0) painter.rotate(-state.font.escapement / 10.0);
  if (state.backgroundMode == DrawingState::kOpaque) painter.fillRect(cell, QColor::fromRgb(pixelOf(state.textBackground)));
  painter.setFont(font_);
  painter.setPen(QColor::fromRgb(pixelOf(state.textColour)));
  // Placing the baseline at the ascent puts the top of the cell at y.
  painter.drawText(QPoint(0, metrics.ascent()), shown);
  // Italic and underlined glyphs may reach a little past the cell.
  int slack = metrics.height() / 2 + 2;
  return painter.transform().mapRect(cell.adjusted(-slack, -slack, slack, slack)).intersected(image.rect());
}

QSize TextPainter::measure(const DrawingState& state, const QString& text) {
  const QFontMetrics& metrics = use(state.font);
  QString lines = untilZero(text);
  // CR LF is replaced first so that it counts as one break rather than two.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar(u'\r'), QChar(u'\n'));
  if (lines.isEmpty()) return {0, 0};
  QStringList parts = lines.split(QChar(u'\n'));
  // A single trailing line break adds no line: "a\n" measures as one line, while "\n" alone still
  // gives one empty line of height.
  if (parts.size() > 1 && parts.back().isEmpty()) parts.removeLast();
  int width = 0;
  for (const QString& line : parts) width = std::max(width, metrics.horizontalAdvance(line));
  return {width, int(parts.size()) * metrics.height()};
}

}  // namespace vantic
