// One drawing call on both images: the picture, and the backing surface
// while the retain flag is set, under the images' lock; the changed area is
// cut to the screen's depth and reported to the window.
#pragma once

#include <mutex>

#include <QImage>
#include <QRect>

#include "builtins/graphics/drawing_surface.h"
#include "vm/machine.h"

namespace vantic {

// `draw(QImage&)` paints one image and returns the area it changed.
template <class Draw>
void paintSurfaces(DrawingSurface& surface, Draw draw) {
  DrawingState& state = surface.drawing();
  bool tell = false;
  {
    std::lock_guard guard(state.surfaceLock);
    QRect area = draw(state.picture);
    state.fitToDepth(state.picture, area);
    if (state.retain && !state.backing.isNull()) state.fitToDepth(state.backing, draw(state.backing));
    tell = state.addChanged(area);
  }
  if (tell) surface.pictureChanged();
}

inline DrawingSurface* drawingSurface(Machine& machine) { return machine.service<DrawingSurface>(); }

}  // namespace vantic
