#include "builtins/graphics/image_files.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QImageReader>
#include <QPainter>

namespace vantic {
namespace {

// Larger results are refused: 64 million pixels, 256 MB at 32 bits.
constexpr int64_t kMaxPixels = int64_t(1) << 26;
constexpr int64_t kMaxSide = 32768;

QImage opaque(const QImage& image) {
  if (image.isNull()) return {};
  if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, image);
  return out;
}

QImage readWith(QImageReader& reader) {
  reader.setAutoTransform(false);
  QImage image;
  if (!reader.read(&image)) return {};
  return opaque(image);
}

// The size the file declares. A .bmp file whose rows are stored top first
// declares a negative height, which Qt's reader hands on as it is (and
// reads such a file fine); the picture's height is its magnitude.
QSize declaredSize(QImageReader& reader) {
  QSize size = reader.size();
  if (size.height() < 0 && size.height() != std::numeric_limits<int>::min()) size.setHeight(-size.height());
  return size;
}

}  // namespace

QImage loadBitmapFile(const std::string& path) {
  QImageReader reader(QString::fromStdString(path), "bmp");
  reader.setDecideFormatFromContent(false);
  return readWith(reader);
}

QSize decodedSize(QSize original, int32_t scale, int32_t maxWidth, int32_t maxHeight) {
  double w = original.width(), h = original.height();
  if (scale > 0 && scale != 100) {
    w = w * scale / 100.0;
    h = h * scale / 100.0;
  }
  double fit = 1.0;
  if (maxWidth > 0 && w > maxWidth) fit = std::min(fit, maxWidth / w);
  if (maxHeight > 0 && h > maxHeight) fit = std::min(fit, maxHeight / h);
  w = std::max(1.0, std::floor(w * fit + 0.5));
  h = std::max(1.0, std::floor(h * fit + 0.5));
  if (maxWidth > 0) w = std::min<double>(w, maxWidth);
  if (maxHeight > 0) h = std::min<double>(h, maxHeight);
  return QSize(int(std::min<double>(w, kMaxSide + 1)), int(std::min<double>(h, kMaxSide + 1)));
}

QImage decodeImage(const std::string& path, int32_t scale, int32_t maxWidth, int32_t maxHeight) {
  QImageReader reader(QString::fromStdString(path));
  reader.setDecideFormatFromContent(true);
  QSize original = declaredSize(reader);
  if (!original.isValid()) return {};
  QSize size = decodedSize(original, scale, maxWidth, maxHeight);
  if (size.width() > kMaxSide || size.height() > kMaxSide || int64_t(size.width()) * size.height() > kMaxPixels)
    return {};
  if (size != original) reader.setScaledSize(size);
  QImage image = readWith(reader);
  if (!image.isNull() && image.size() != size) image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image;
}

}  // namespace vantic
