#include "builtins/graphics/image_files.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include "vm/applet_format.h"

namespace vantic {
namespace {

// Larger pictures are refused, as declared and as decoded: 64 million
// pixels, 256 MB at 32 bits.
constexpr int64_t kMaxPixels = int64_t(1) << 26;
constexpr int64_t kMaxSide = 32768;
// Larger files are not read.
constexpr size_t kMaxPictureFileBytes = size_t(256) << 20;

bool tooLarge(QSize size) {
  return size.width() > kMaxSide || size.height() > kMaxSide || int64_t(size.width()) * size.height() > kMaxPixels;
}

// Runs `decode` on a reader of the file's bytes, taken from a regular file
// only: a pipe or a device is refused without being read or waited on. The
// format is the one named, or (null) the one the content shows.
template <class Decode>
QImage withPictureFile(const std::string& path, const char* format, Decode decode) {
  std::vector<uint8_t> bytes;
  if (!readRegularFile(path, kMaxPictureFileBytes, bytes)) return {};
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, format);
  reader.setDecideFormatFromContent(format == nullptr);
  return decode(reader);
}

QImage opaque(const QImage& image) {
  if (image.isNull()) return {};
  if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, image);
  return out;
}

// The size the file declares. A .bmp file whose rows are stored top first
// declares a negative height, which Qt's reader hands on as it is (and
// reads such a file fine); the picture's height is its magnitude.
QSize declaredSize(QImageReader& reader) {
  QSize size = reader.size();
  if (size.height() < 0 && size.height() != std::numeric_limits<int>::min()) size.setHeight(-size.height());
  return size;
}

// Decodes unless the picture declares a size past the limit: the size is
// read from the header alone, before anything is decoded (a decoder may
// hold the whole declared picture while it works, however small the result).
QImage readWith(QImageReader& reader) {
  QSize declared = declaredSize(reader);
  if (!declared.isValid() || tooLarge(declared)) return {};
  reader.setAutoTransform(false);
  QImage image;
  if (!reader.read(&image)) return {};
  return opaque(image);
}

}  // namespace

QImage loadBitmapFile(const std::string& path) { return withPictureFile(path, "bmp", readWith); }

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

namespace {

QImage decodeScaled(QImageReader& reader, int32_t scale, int32_t maxWidth, int32_t maxHeight) {
  QSize original = declaredSize(reader);
  if (!original.isValid()) return {};
  QSize size = decodedSize(original, scale, maxWidth, maxHeight);
  if (tooLarge(size)) return {};
  if (size != original) reader.setScaledSize(size);
  QImage image = readWith(reader);
  if (!image.isNull() && image.size() != size) image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image;
}

}  // namespace

QImage decodeImage(const std::string& path, int32_t scale, int32_t maxWidth, int32_t maxHeight) {
  return withPictureFile(path, nullptr,
                         [&](QImageReader& reader) { return decodeScaled(reader, scale, maxWidth, maxHeight); });
}

}  // namespace vantic
