// Pictures the bitmap rows read from files: the bitmap-file loader of
// bmp_load and the any-format decoder with its scale and size limits. The
// first three bytes choose the scale and the limits; the rest is the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "builtins/graphics/image_files.h"

namespace {

std::string pictureFile() {
  static std::string path = [] {
    char name[] = "/tmp/vantic-fuzz-picture-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  int32_t scale = int8_t(data[0]) * 4, maxWidth = data[1] - 8, maxHeight = data[2] - 8;
  const std::string path = pictureFile();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data + 3, 1, size - 3, file);
  std::fclose(file);

  QImage bitmap = vantic::loadBitmapFile(path);
  if (!bitmap.isNull() && (bitmap.width() < 1 || bitmap.height() < 1)) std::abort();
  QImage picture = vantic::decodeImage(path, scale, maxWidth, maxHeight);
  if (!picture.isNull()) {
    if (maxWidth > 0 && picture.width() > maxWidth) std::abort();
    if (maxHeight > 0 && picture.height() > maxHeight) std::abort();
  }
  return 0;
}
