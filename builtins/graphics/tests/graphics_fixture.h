// A Machine with every built-in bound and a drawing surface of its own: a
// 240 x 320 screen whose window shows the top 268 rows, with a backing
// surface, as the runtime lends it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "builtins/all_builtins.h"
#include "builtins/graphics/drawing_surface.h"
#include "builtins/test_support/call_row.h"
#include "platform/device_files.h"
#include "vm/machine.h"

namespace vantic::testing {

class TestSurface : public DrawingSurface {
 public:
  DrawingState& drawing() override { return state; }
  void pictureChanged() override { ++told; }

  DrawingState state;
  int told = 0;
};

inline constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
inline constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kMagenta = 0xFF00FF;

class GraphicsFixture : public ::testing::Test {
 protected:
  explicit GraphicsFixture(int32_t bitsPerPixel = 24) {
    bindAllBuiltins(machine.builtins());
    surface.state.createPicture(240, 320, QRect(0, 0, 240, 268), bitsPerPixel);
    surface.state.createBacking();
    machine.setService<DrawingSurface>(&surface);
    root = std::filesystem::temp_directory_path() /
           ("vantic-graphics-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::remove_all(root);
    files = std::make_unique<DeviceFiles>(root.string());
    machine.setService<DeviceFiles>(files.get());
  }
  ~GraphicsFixture() override { std::filesystem::remove_all(root); }

  static int& counter() {
    static int n = 0;
    return n;
  }

  Value call(std::string_view name, std::vector<Value> args = {}) { return callRow(machine, name, args); }
  static Value i(int32_t v) { return Value::ofInt(v); }
  static Value s(std::u16string_view v) { return Value::ofString(v); }

  DrawingState& state() { return surface.state; }
  // Colour bits (0xRRGGBB) of a pixel of the picture or the backing surface.
  uint32_t at(int x, int y) { return state().picture.pixel(x, y) & 0xFFFFFF; }
  uint32_t backingAt(int x, int y) { return state().backing.pixel(x, y) & 0xFFFFFF; }
  // Both images one colour.
  void fill(uint32_t rgb) {
    state().picture.fill(QColor::fromRgb(rgb));
    state().backing.fill(QColor::fromRgb(rgb));
  }
  // The smallest rectangle holding every pixel of `rgb` in the picture.
  QRect boundsOf(uint32_t rgb) {
    QRect r;
    for (int y = 0; y < state().picture.height(); ++y)
      for (int x = 0; x < state().picture.width(); ++x)
        if (at(x, y) == rgb) r |= QRect(x, y, 1, 1);
    return r;
  }
  int countOf(uint32_t rgb, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) n += at(x, y) == rgb;
    return n;
  }
  std::string devicePath(const std::string& name) { return (root / name).string(); }

  Machine machine;
  TestSurface surface;
  std::filesystem::path root;
  std::unique_ptr<DeviceFiles> files;
};

}  // namespace vantic::testing
