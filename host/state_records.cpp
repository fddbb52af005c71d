/*
 * Places the console and prompt dialog rectangles on a screen of a given size.
 */
#include "host/state_records.h"

namespace vantic {

// Worked for 240 by 320: usable 268, height 201, x 0, y 33; the prompt then gets {0, 16, 240, 60}.
ScreenRect consoleRectangle(int32_t screenWidth, int32_t screenHeight) {
  double usable = double(screenHeight) - 52.0;
  ScreenRect r;
  r.width = screenWidth;
  r.height = int32_t(0.75 * usable);
  r.x = int32_t((double(screenWidth) - r.width) / 2.0);
  r.y = int32_t((usable - r.height) / 2.0);
  return r;
}

ScreenRect promptRectangle(const ScreenRect& console) {
  return {console.x, console.y / 2, console.width, int32_t(console.height * 0.3)};
}

}  // namespace vantic
