// Screen captures as .bmp files, for any area and depth the drawing rows can
// hand the writer: the file must be exactly as long as its header says, with
// the header's numbers matching the area.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "builtins/graphics/capture_file.h"

namespace {

uint32_t u32(const std::vector<uint8_t>& file, size_t at) {
  uint32_t v;
  std::memcpy(&v, file.data() + at, 4);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  int32_t width = data[0] % 64, height = data[1] % 64, stride = width + data[2] % 4;
  static const int32_t kDepths[] = {1, 4, 8, 15, 16, 24, 32, 0, -1, 48};
  int32_t depth = kDepths[data[3] % 10];
  std::vector<uint32_t> pixels(size_t(stride) * size_t(height));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = data[4 + i % (size - 4)] * 0x01030507u;
  vantic::raster::ConstPixelArea area{pixels.data(), width, height, stride};

  std::vector<uint8_t> file = vantic::encodeCapture(area, depth);
  if (!vantic::captureDepthSupported(depth) || width == 0 || height == 0) {
    if (!file.empty()) std::abort();
    return 0;
  }
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') std::abort();
  uint32_t offset = u32(file, 10);
  if (u32(file, 2) != file.size() || offset > file.size()) std::abort();
  if (int32_t(u32(file, 18)) != width || int32_t(u32(file, 22)) != height) std::abort();
  if (file.size() - offset != uint64_t(vantic::captureRowBytes(width, depth)) * uint64_t(height)) std::abort();
  return 0;
}
