// Screen captures as .bmp files: the 14-byte file header, the 40-byte
// information header, the colour masks where the depth has them, then the
// pixels, bottom row first, each row padded to a multiple of 4 bytes.
//
// Depths: 16 (5-5-5 with the masks 0x7C00, 0x03E0, 0x001F), 24 (blue,
// green, red bytes, no table) and 32 (blue, green, red and a zero byte, with
// the masks of that layout). Plain C++: pixels come as 0xAARRGGBB words.
#pragma once

#include <cstdint>
#include <vector>

#include "builtins/graphics/raster_operations.h"

namespace vantic {

// The depths a capture can be written at.
bool captureDepthSupported(int32_t bitsPerPixel);

// Bytes of one pixel row: ((width x bits per pixel + 31) / 32) x 4.
uint32_t captureRowBytes(int32_t width, int32_t bitsPerPixel);

// The whole file for `pixels` at this depth; empty for an unsupported depth
// or an empty area.
std::vector<uint8_t> encodeCapture(const raster::ConstPixelArea& pixels, int32_t bitsPerPixel);

}  // namespace vantic
