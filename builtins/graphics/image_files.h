// Pictures read from files for the bitmap built-ins, as opaque 32-bit
// images (transparent parts of a picture come out white).
#pragma once

#include <cstdint>
#include <string>

#include <QImage>
#include <QSize>

namespace vantic {

// Pictures are read from regular files only (a pipe or a device is refused
// without waiting on it), and a picture whose header declares more than
// 64 million pixels, or a side over 32768, is refused before it is decoded.

// A .bmp file, as the platform's bitmap-file loader reads it; null when the
// file is missing or not a bitmap file.
QImage loadBitmapFile(const std::string& path);

// The size an image of `original` size is decoded at: scaled by `scale`
// percent (0 and 100, and negative values, keep it as it is), then shrunk to
// fit `maxWidth` by `maxHeight` keeping its aspect ratio (0 or less: no
// limit on that side). Never below 1 by 1.
QSize decodedSize(QSize original, int32_t scale, int32_t maxWidth, int32_t maxHeight);

// Any image file Qt reads (BMP, GIF, JPEG, PNG, ...; the format is taken from
// the content) at decodedSize; null when the file cannot be read or the
// result would be unreasonably large.
QImage decodeImage(const std::string& path, int32_t scale, int32_t maxWidth, int32_t maxHeight);

}  // namespace vantic
