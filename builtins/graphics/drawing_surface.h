// What the runtime host lends the drawing and bitmap built-ins: the drawing
// state with the window's picture and the backing surface, and a way to say
// that the picture changed. The built-ins find it with
// `machine.service<DrawingSurface>()`; without one (a Machine outside the
// runtime) they draw nothing and give their failure values.
#pragma once

#include "builtins/graphics/drawing_state.h"

namespace vantic {

class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;
  virtual DrawingState& drawing() = 0;
  // Called on the VM thread, without the lock, when the picture changed
  // after the window last took the changed area; the window shows the
  // change at its next frame.
  virtual void pictureChanged() = 0;
};

}  // namespace vantic
