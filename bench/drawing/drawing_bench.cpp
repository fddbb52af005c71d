// drawing_bench: how fast the drawing rows are, called as a LibraryCall
// calls them, on a 240 x 320 screen with a backing surface (both images
// drawn, as with the retain flag on).
//
// Reports calls a second for each primitive alone, with its cost beside
// that of a row that does next to nothing (gfx_get_back_mode), and frames a
// second of a game-like scene: 300 filled rectangles, 100 lines, 40 circles,
// 20 texts and 60 sprite blits a frame.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "builtins/all_builtins.h"
#include "builtins/catalog/catalog.h"
#include "builtins/graphics/bitmap_table.h"
#include "builtins/graphics/drawing_surface.h"
#include "vm/machine.h"

namespace {

using namespace vantic;
using Clock = std::chrono::steady_clock;

// Stands in for the screen: the drawing rows reach the state through drawing(), and
// pictureChanged() does nothing, so no repaint cost enters the numbers.
class BenchSurface : public DrawingSurface {
 public:
  DrawingState& drawing() override { return state; }
  void pictureChanged() override {}
  DrawingState state;
};

class Bench {
 public:
  Bench() {
    bindAllBuiltins(machine.builtins());
    // A 240 x 320 picture, the size the frame scene's coordinates are kept inside.
    surface.state.createPicture(240, 320, QRect(0, 0, 240, 268), 24);
    // With a backing surface every primitive draws into both images, as with the retain flag on.
    surface.state.createBacking();
    // The drawing rows find the surface as a Machine service, so it must be registered before the
    // first call.
    machine.setService<DrawingSurface>(&surface);
    QImage sprite(16, 16, QImage::Format_RGB32);
    sprite.fill(QColor(255, 0, 255));
    // A dark diagonal on magenta; the magenta fill matches the 255, 0, 255 that the
    // bmp_draw_transparent calls pass.
    for (int k = 2; k < 14; ++k) sprite.setPixel(k, k, 0xFF202020);
    spriteHandle = bitmaps(machine).add(sprite);
  }

  // Calls the row with these arguments, as LibraryCall does.
  void call(std::string_view name, std::initializer_list<Value> args) {
    // The row is looked up by name on every call, so that lookup is part of each measured cost.
    const catalog::Row* row = catalog::findByName(name);
    int argc = 0;
    // Arguments fill machine.arguments from index 0, and argc is their count, as the handler
    // expects.
    for (const Value& a : args) machine.arguments[argc++] = a;
    // Calls the handler bound to the row's index in the Machine's table, with the result written
    // to machine.result.
    machine.builtins().row(row->index).handler(machine, machine.result, argc, machine.arguments);
  }

  // Runs `body` (which makes `perRound` calls) for about a fifth of a second;
  // calls a second.
  double rate(const std::function<void(int)>& body, int batch = 64) {
    // Counts calls of `body`, not calls of rows: the frame body makes hundreds of row calls but
    // counts once.
    int rounds = 0;
    auto start = Clock::now();
    auto end = start + std::chrono::milliseconds(300);
    // The clock is read only between batches of `batch` calls, so the run may pass 300 ms by up to
    // one batch; the time is measured after the last batch, so the rate stays right.
    while (Clock::now() < end) {
      for (int k = 0; k < batch; ++k) body(rounds++);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return rounds / seconds;
  }

  Machine machine;
  BenchSurface surface;
  int32_t spriteHandle = 0;
};

// Short helper for the integer arguments in the call lists below.
Value I(int32_t v) { return Value::ofInt(v); }

}  // namespace

int main(int argc, char** argv) {
  // Set before QGuiApplication is made, so the benchmark needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  Bench b;
  const Value text = Value::ofString(u"Score 1234");

  struct Kind {
    const char* name;
    std::function<void(int)> body;
  };
  // Coordinates are masked so every call stays on the 240 x 320 picture: for gfx_set_pixel, k &
  // 127 walks x and k >> 7 & 127 moves y down one row each 128 calls.
  const std::vector<Kind> kinds = {
      {"gfx_get_back_mode (next to nothing)", [&](int) { b.call("gfx_get_back_mode", {}); }},
      {"gfx_set_brush", [&](int k) { b.call("gfx_set_brush", {I(k), I(20), I(30)}); }},
      {"gfx_set_pixel", [&](int k) { b.call("gfx_set_pixel", {I(k & 127), I(k >> 7 & 127)}); }},
      {"gfx_get_pixel_red", [&](int k) { b.call("gfx_get_pixel_red", {I(k & 127), I(5)}); }},
      {"gfx_line 8 pixels", [&](int k) { b.call("gfx_line", {I(k & 127), I(10), I((k & 127) + 8), I(14)}); }},
      {"gfx_line 200 pixels", [&](int k) { b.call("gfx_line", {I(0), I(k & 255), I(200), I(255 - (k & 255))}); }},
      {"gfx_rectangle 4x4", [&](int k) { b.call("gfx_rectangle", {I(k & 127), I(20), I((k & 127) + 4), I(24)}); }},
      {"gfx_rectangle 100x100", [&](int k) { b.call("gfx_rectangle", {I(k & 63), I(30), I((k & 63) + 100), I(130)}); }},
      {"gfx_circle r=4", [&](int k) { b.call("gfx_circle", {I(k & 127), I(60), I(4)}); }},
      {"gfx_ellipse 60x40", [&](int k) { b.call("gfx_ellipse", {I(k & 127), I(60), I((k & 127) + 60), I(100)}); }},
      {"gfx_rounded_rect 40x20", [&](int k) { b.call("gfx_rounded_rect", {I(k & 127), I(60), I((k & 127) + 40), I(80), I(8), I(8)}); }},
      {"gfx_text 10 characters", [&](int k) { b.call("gfx_text", {I(k & 127), I(100), text}); }},
      {"gfx_text_width", [&](int) { b.call("gfx_text_width", {text}); }},
      {"bmp_blit 16x16", [&](int k) { b.call("bmp_blit", {I(b.spriteHandle), I(k & 127), I(150), I(16), I(16), I(0), I(0), I(0)}); }},
      {"bmp_draw_transparent 16x16", [&](int k) { b.call("bmp_draw_transparent", {I(b.spriteHandle), I(k & 127), I(170), I(255), I(0), I(255)}); }},
      {"bmp_stretch 16x16 to 32x32", [&](int k) { b.call("bmp_stretch", {I(b.spriteHandle), I(k & 127), I(190), I(32), I(32), I(0), I(0), I(16), I(16), I(0)}); }},
  };
  std::printf("%-38s %14s %10s %10s\n", "drawing primitive", "calls/s", "ns/call", "x nothing");
  double nothing = 0;
  for (const Kind& kind : kinds) {
    double r = b.rate(kind.body);
    // The first kind is gfx_get_back_mode, so `nothing` is its ns per call and the last column
    // divides each kind by it; it must stay first in the list.
    if (nothing == 0) nothing = 1e9 / r;
    double ns = 1e9 / r;
    std::printf("%-38s %14.0f %10.1f %10.1f\n", kind.name, r, ns, ns / nothing);
  }

  // A game-like frame.
  auto frame = [&](int f) {
    b.call("gfx_set_pen", {I(5), I(1), I(0), I(0), I(0)});
    b.call("gfx_set_brush", {I(90), I(170), I(70)});
    // Clears the whole picture each frame.
    b.call("gfx_rectangle", {I(0), I(0), I(240), I(320)});
    b.call("gfx_set_pen", {I(0), I(1), I(0), I(0), I(0)});
    for (int k = 0; k < 300; ++k) {
      b.call("gfx_set_brush", {I(k), I(k * 3), I(k * 7)});
      // Rectangles move with the frame number: for k = 1, f = 0, x = 37 and y = 53; x stays below
      // 230 so x + 8 stays on the 240-wide picture.
      int x = (k * 37 + f) % 230, y = (k * 53) % 310;
      b.call("gfx_rectangle", {I(x), I(y), I(x + 8), I(y + 6)});
    }
    for (int k = 0; k < 100; ++k) b.call("gfx_line", {I(k * 2), I(0), I(240 - k * 2), I(320)});
    for (int k = 0; k < 40; ++k) b.call("gfx_circle", {I((k * 29 + f) % 240), I((k * 41) % 320), I(6)});
    b.call("gfx_set_back_mode", {I(1)});
    for (int k = 0; k < 20; ++k) b.call("gfx_text", {I((k * 13) % 200), I(k * 15), text});
    // Positions are taken mod 224 and 304 so a 16 x 16 sprite stays inside 240 x 320.
    for (int k = 0; k < 60; ++k)
      b.call("bmp_draw_transparent", {I(b.spriteHandle), I((k * 31 + f) % 224), I((k * 19) % 304), I(255), I(0), I(255)});
  };
  // A batch of 1 checks the clock after every frame, so the rate is whole frames a second.
  double frames = b.rate(frame, 1);
  std::printf("drawing scene (300 rectangles, 100 lines, 40 circles, 20 texts, 60 sprites): %.1f frames a second\n",
              frames);
  std::printf("drawing-frames-per-second %.1f\n", frames);
  return 0;
}
