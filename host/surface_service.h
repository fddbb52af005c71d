// The drawing surface the runtime lends the drawing and bitmap built-ins:
// the drawing state with its two images, and picture changes carried to the
// main window, which shows them at its next display frame.
#pragma once

#include "builtins/graphics/drawing_surface.h"

namespace vantic {

class MainWindow;
class UiBridge;

class SurfaceService : public DrawingSurface {
 public:
  SurfaceService(DrawingState& drawing, UiBridge& bridge, MainWindow& window)
      : drawing_(drawing), bridge_(bridge), window_(window) {}

  DrawingState& drawing() override { return drawing_; }
  // VM thread: asks the user-interface thread to show the change; does not
  // wait.
  void pictureChanged() override;

 private:
  DrawingState& drawing_;
  UiBridge& bridge_;
  MainWindow& window_;
};

}  // namespace vantic
