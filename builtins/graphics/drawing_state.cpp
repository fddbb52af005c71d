/*
 * Sets up, clears and repaints DrawingState's picture and backing surface, tracks the picture's
 * changed area, and cuts colours to a 16-bit screen depth. Methods that touch the images take
 * surfaceLock. addChanged and takeChanged take no lock of their own; clearToWhite calls addChanged
 * while it holds it.
 */
#include "builtins/graphics/drawing_state.h"

#include <string_view>

#include <QPainter>

namespace vantic {

LogicalFont systemFont() {
  LogicalFont font;
  font.height = -12;  // a 12-pixel character height
  font.weight = 400;
  constexpr std::u16string_view face = u"DejaVu Sans";
  // At most 31 units are copied, so the zeroed last element always ends the name.
  face.copy(font.faceName, LogicalFont::kFaceUnits - 1);
  return font;
}

void DrawingState::createPicture(int32_t width, int32_t height, QRect client, int32_t bitsPerPixel) {
  std::lock_guard guard(surfaceLock);
  picture = QImage(width, height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  // The old backing surface is dropped, so createBacking must follow to copy the new picture.
  backing = QImage();
  client_ = client.intersected(picture.rect());
  bitsPerPixel_ = bitsPerPixel;
  changed_ = QRect();
}

void DrawingState::createBacking() {
  std::lock_guard guard(surfaceLock);
  backing = picture.copy();
}

bool DrawingState::clearToWhite() {
  std::lock_guard guard(surfaceLock);
  picture.fill(Qt::white);
  if (!backing.isNull()) backing.fill(Qt::white);
  return addChanged(picture.rect());
}

void DrawingState::repaint() {
  std::lock_guard guard(surfaceLock);
  picture.fill(Qt::white);
  if (retain && !backing.isNull()) {
    QPainter painter(&picture);
    painter.drawImage(0, 0, backing);
  }
}

bool DrawingState::addChanged(const QRect& area) {
  QRect cut = area.intersected(picture.rect());
  if (cut.isEmpty()) return false;
  // True only when the area goes from empty to set: adding (0,0,10,10) then (5,5,10,10) gives
  // true, then false, and leaves (0,0,15,15).
  bool wasEmpty = changed_.isEmpty();
  changed_ = changed_.united(cut);
  return wasEmpty;
}

QRect DrawingState::takeChanged() {
  QRect area = changed_;
  changed_ = QRect();
  return area;
}

uint32_t DrawingState::fitToDepth(uint32_t pixel) const {
  if (bitsPerPixel_ != 16) return pixel;
  // Each component keeps its top 5 bits, and its top 3 bits fill the low 3. For example, 0x87
  // becomes 0x80 | 0x04 = 0x84, and 0xFF stays 0xFF. The mask keeps shifted bits inside their own
  // byte, and alpha is untouched.
  uint32_t five = pixel & 0x00F8F8F8u;
  return (pixel & 0xFF000000u) | five | (five >> 5 & 0x00070707u);
}

void DrawingState::fitToDepth(QImage& image, const QRect& area) const {
  if (bitsPerPixel_ != 16 || image.isNull()) return;
  QRect cut = area.intersected(image.rect());
  for (int y = cut.top(); y <= cut.bottom(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = cut.left(); x <= cut.right(); ++x) row[x] = fitToDepth(row[x]);
  }
}

}  // namespace vantic
