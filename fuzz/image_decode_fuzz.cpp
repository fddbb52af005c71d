// Pictures the bitmap rows read from files: the bitmap-file loader of
// bmp_load and the any-format decoder with its scale and size limits. The
// first three bytes choose the scale and the limits; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "builtins/graphics/image_files.h"
#include "fuzz/input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  int32_t scale = int8_t(data[0]) * 4, maxWidth = data[1] - 8, maxHeight = data[2] - 8;
  const std::string path = vantic::fuzz::writeInputFile(data + 3, size - 3);
  if (path.empty()) return 0;

  QImage bitmap = vantic::loadBitmapFile(path);
  if (!bitmap.isNull() && (bitmap.width() < 1 || bitmap.height() < 1)) std::abort();
  QImage picture = vantic::decodeImage(path, scale, maxWidth, maxHeight);
  if (!picture.isNull()) {
    if (maxWidth > 0 && picture.width() > maxWidth) std::abort();
    if (maxHeight > 0 && picture.height() > maxHeight) std::abort();
  }
  return 0;
}
