// The drawing surface the runtime lends: what the built-ins draw reaches the
// window at its next frame, with one repaint for many drawing calls.
#include <QPaintEvent>

#include "builtins/all_builtins.h"
#include "builtins/test_support/call_row.h"
#include "host/surface_service.h"
#include "host/tests/window_fixture.h"
#include "host/ui_bridge.h"

namespace vantic::testing {
namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class DrawingSurfaceTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    bindAllBuiltins(machine.builtins());
    surfaces = std::make_unique<SurfaceService>(host.drawing, bridge, *window);
    machine.setService<DrawingSurface>(surfaces.get());
  }
  QRgb shown(int x, int y) { return window->screen()->grab().toImage().pixel(x, y) & 0xFFFFFF; }

  UiBridge bridge;
  std::unique_ptr<SurfaceService> surfaces;
};

TEST_F(DrawingSurfaceTest, DrawingShowsAtTheNextFrameWithOneRepaint) {
  QTest::qWait(50);  // whatever the window still had to paint after showing
  PaintCounter counter;
  window->screen()->installEventFilter(&counter);
  callRow(machine, "gfx_set_brush", {Value::ofInt(255), Value::ofInt(0), Value::ofInt(0)});
  for (int k = 0; k < 50; ++k)
    callRow(machine, "gfx_rectangle", {Value::ofInt(10 + k), Value::ofInt(10), Value::ofInt(40 + k), Value::ofInt(40)});
  EXPECT_EQ(counter.paints, 0);  // nothing painted while the calls run
  ASSERT_TRUE(waitUntil([&] { return counter.paints > 0; }));
  QTest::qWait(60);
  EXPECT_EQ(counter.paints, 1);
  EXPECT_EQ(shown(80, 30), 0xFF0000u);  // inside the last rectangle
  EXPECT_EQ(shown(5, 5), 0xFFFFFFu);

  // Covering and uncovering restores the retained picture.
  drain();
  window->pictureRestored();
  ASSERT_TRUE(waitUntil([&] { return !drain().empty(); }));  // the paint event for the applet
  EXPECT_EQ(shown(80, 30), 0xFF0000u);
}

TEST_F(DrawingSurfaceTest, WithoutRetainARepaintLosesWhatWasDrawn) {
  callRow(machine, "gfx_retain_off", {});
  callRow(machine, "gfx_set_brush", {Value::ofInt(0), Value::ofInt(0), Value::ofInt(255)});
  callRow(machine, "gfx_rectangle", {Value::ofInt(10), Value::ofInt(10), Value::ofInt(40), Value::ofInt(40)});
  ASSERT_TRUE(waitUntil([&] { return shown(20, 20) == 0x0000FFu; }));
  callRow(machine, "gfx_retain_on", {});  // does not refresh the backing surface
  drain();
  window->pictureRestored();
  ASSERT_TRUE(waitUntil([&] { return !drain().empty(); }));  // the paint event for the applet
  EXPECT_EQ(shown(20, 20), 0xFFFFFFu);
}

}  // namespace
}  // namespace vantic::testing
