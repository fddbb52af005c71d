// Bitmaps and images: drawing picture files, bitmap handles, copying and
// stretching them with a raster operation, transparent drawing and screen
// captures.
#include <string_view>
#include <vector>

#include "builtins/graphics/bitmap_table.h"
#include "builtins/graphics/capture_file.h"
#include "builtins/graphics/graphics_builtins.h"
#include "builtins/graphics/image_files.h"
#include "builtins/graphics/raster_operations.h"
#include "builtins/graphics/surface_painting.h"
#include "platform/device_file_writer.h"
#include "platform/device_files.h"

namespace vantic {
namespace {

// The pattern of every raster operation: the destination's default brush,
// solid white.
constexpr uint32_t kPattern = 0xFFFFFFFFu;
// Captures larger than this many pixels are not written.
constexpr int64_t kMaxCapturePixels = int64_t(1) << 24;

const DeviceFiles& deviceFiles(Machine& m) {
  const DeviceFiles* files = m.service<DeviceFiles>();
  return files ? *files : m.state<DeviceFiles>();
}

std::string nativePath(Machine& m, const Value& path) { return deviceFiles(m).nativePath(path.textView()); }

raster::PixelArea areaOf(QImage& image) {
  return {reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(),
          int32_t(image.bytesPerLine() / 4)};
}

raster::ConstPixelArea areaOf(const QImage& image) {
  return {reinterpret_cast<const uint32_t*>(image.constBits()), image.width(), image.height(),
          int32_t(image.bytesPerLine() / 4)};
}

QRect rectOf(const raster::Changed& c) { return c.empty() ? QRect() : QRect(c.x, c.y, c.width, c.height); }

// Bitmaps have the screen's colours: at 16 bits per pixel they are cut to
// 5 bits a component as they are made.
QImage forScreen(Machine& m, QImage image) {
  if (DrawingSurface* s = drawingSurface(m)) s->drawing().fitToDepth(image, image.rect());
  return image;
}

// Draws the whole of `bitmap` at (x, y) with the operation.
void drawWhole(Machine& m, const QImage& bitmap, int32_t x, int32_t y, uint8_t rop) {
  DrawingSurface* s = drawingSurface(m);
  if (!s || bitmap.isNull()) return;
  paintSurfaces(*s, [&](QImage& image) {
    return rectOf(raster::blit(areaOf(image), x, y, bitmap.width(), bitmap.height(), areaOf(bitmap), 0, 0, rop,
                               kPattern));
  });
}

void drawFile(Machine& m, Value&, int, Value* a) {
  drawWhole(m, forScreen(m, loadBitmapFile(nativePath(m, a[0]))), a[1].asInt(), a[2].asInt(), 0xCC);
}

// Modes outside 0..15 draw nothing here too.
void drawFileRop(Machine& m, Value&, int, Value* a) {
  auto rop = raster::modeOperation(a[3].asInt());
  if (!rop) return;
  drawWhole(m, forScreen(m, loadBitmapFile(nativePath(m, a[0]))), a[1].asInt(), a[2].asInt(), *rop);
}

void drawImage(Machine& m, Value&, int, Value* a) {
  auto rop = raster::modeOperation(a[6].asInt());
  if (!rop) return;
  QImage image = decodeImage(nativePath(m, a[0]), a[3].asInt(), a[4].asInt(), a[5].asInt());
  drawWhole(m, forScreen(m, std::move(image)), a[1].asInt(), a[2].asInt(), *rop);
}

void load(Machine& m, Value& result, int, Value* a) {
  QImage image = decodeImage(nativePath(m, a[0]), a[1].asInt(), a[2].asInt(), a[3].asInt());
  result.setInt(image.isNull() ? 0 : bitmaps(m).add(forScreen(m, std::move(image))));
}

void remove(Machine& m, Value&, int, Value* a) {
  if (int32_t handle = a[0].asInt()) bitmaps(m).close(handle);
}

// The bitmap behind a handle and the operation of a mode; either missing
// gives the row's failure value -1.
const QImage* bitmapFor(Machine& m, int32_t handle, int32_t mode, uint8_t& rop) {
  auto op = raster::modeOperation(mode);
  if (!handle || !op) return nullptr;
  rop = *op;
  return bitmaps(m).find(handle);
}

void blit(Machine& m, Value& result, int, Value* a) {
  uint8_t rop = 0;
  const QImage* bitmap = bitmapFor(m, a[0].asInt(), a[7].asInt(), rop);
  if (!bitmap) {
    result.setInt(-1);
    return;
  }
  if (DrawingSurface* s = drawingSurface(m)) {
    paintSurfaces(*s, [&](QImage& image) {
      return rectOf(raster::blit(areaOf(image), a[1].asInt(), a[2].asInt(), a[3].asInt(), a[4].asInt(),
                                 areaOf(*bitmap), a[5].asInt(), a[6].asInt(), rop, kPattern));
    });
  }
  result.setInt(0);
}

void stretch(Machine& m, Value& result, int, Value* a) {
  uint8_t rop = 0;
  const QImage* bitmap = bitmapFor(m, a[0].asInt(), a[9].asInt(), rop);
  if (!bitmap) {
    result.setInt(-1);
    return;
  }
  if (DrawingSurface* s = drawingSurface(m)) {
    paintSurfaces(*s, [&](QImage& image) {
      return rectOf(raster::stretch(areaOf(image), a[1].asInt(), a[2].asInt(), a[3].asInt(), a[4].asInt(),
                                    areaOf(*bitmap), a[5].asInt(), a[6].asInt(), a[7].asInt(), a[8].asInt(), rop,
                                    kPattern));
    });
  }
  result.setInt(0);
}

void drawTransparent(Machine& m, Value& result, int, Value* a) {
  int32_t handle = a[0].asInt();
  const QImage* bitmap = handle ? bitmaps(m).find(handle) : nullptr;
  if (!bitmap) {
    result.setInt(-1);
    return;
  }
  if (DrawingSurface* s = drawingSurface(m)) {
    uint32_t key = s->drawing().fitToDepth(pixelOf(colourRef(a[3].asInt(), a[4].asInt(), a[5].asInt())));
    paintSurfaces(*s, [&](QImage& image) {
      return rectOf(raster::drawTransparent(areaOf(image), a[1].asInt(), a[2].asInt(), areaOf(*bitmap), key));
    });
  }
  result.setInt(0);
}

// The window's pixels at (x, y), width by height, at the screen's depth, as
// a .bmp file. Parts outside the picture come out black. Nothing is written
// for an empty or unreasonably large area, or where no whole file may be
// written (device_file_writer.h: the stores, folders, pipes, devices,
// read-only files).
void saveScreen(Machine& m, Value&, int, Value* a) {
  DrawingSurface* s = drawingSurface(m);
  int32_t x = a[0].asInt(), y = a[1].asInt(), width = a[2].asInt(), height = a[3].asInt();
  if (!s || width <= 0 || height <= 0 || int64_t(width) * height > kMaxCapturePixels) return;
  DrawingState& state = s->drawing();
  QImage capture(width, height, QImage::Format_RGB32);
  capture.fill(Qt::black);
  {
    std::lock_guard guard(state.surfaceLock);
    raster::blit(areaOf(capture), 0, 0, width, height, areaOf(std::as_const(state.picture)), x, y, 0xCC, kPattern);
  }
  std::vector<uint8_t> bytes = encodeCapture(areaOf(std::as_const(capture)), state.bitsPerPixel());
  if (bytes.empty()) return;
  writeWholeFile(deviceFiles(m), nativePath(m, a[4]),
                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

std::span<const BuiltinBinding> bitmapBuiltins() {
  static const BuiltinBinding rows[] = {
      {"bmp_draw_file", drawFile},
      {"bmp_draw_file_rop", drawFileRop},
      {"bmp_draw_image", drawImage},
      {"bmp_save_screen", saveScreen},
      {"bmp_load", load},
      {"bmp_delete", remove},
      {"bmp_blit", blit},
      {"bmp_stretch", stretch},
      {"bmp_draw_transparent", drawTransparent},
  };
  return rows;
}

}  // namespace vantic
