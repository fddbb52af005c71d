// The records that the runtime host and its built-ins share: the main
// window's texts and flags, and the host state around the drawing state
// (whose two screen-sized images the drawing built-ins draw on).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "builtins/graphics/drawing_state.h"
#include "builtins/ui/event_input.h"

namespace vantic {

struct ScreenRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// The console's place on a screen of this size: the full width, three
// quarters of the height left between the task and menu bars, centred.
ScreenRect consoleRectangle(int32_t screenWidth, int32_t screenHeight);
// The prompt dialog's place, derived from the console's.
ScreenRect promptRectangle(const ScreenRect& console);

inline constexpr std::u16string_view kInitialTitle = u"Vanticrt";
inline constexpr size_t kMaxTitleUnits = 255;
inline constexpr int32_t kMenuBarHeight = 26;

// The main window's texts and flags.
struct RuntimeApp {
  std::atomic<bool> consoleVisible{false};
  std::u16string windowTitle{kInitialTitle};
  const std::u16string titleClassText{kInitialTitle};
  std::u16string aboutText;
  ScreenRect consoleRect;
};

// The state the built-ins share with the host.
struct HostState {
  ScreenRect promptRect;
  DrawingState drawing;
  EventInput events;
};

}  // namespace vantic
