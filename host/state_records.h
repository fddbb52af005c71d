// The records that the runtime host and its built-ins share: the main
// window's texts and flags, the drawing state with its two screen-sized
// images, and the host state around them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include <QImage>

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

// A logical font description, field by field as applets set it.
struct LogicalFont {
  int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 400;
  uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
  uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
  char16_t faceName[32] = {};
};

struct PenSpec {
  int32_t style = 0;  // 0 solid
  int32_t width = 1;
  uint32_t colour = 0;
};

struct BrushSpec {
  int32_t style = 0;  // 0 solid
  uint32_t colour = 0xFFFFFF;
};

// The current drawing settings and the two screen-sized images: the window's
// picture (what the screen shows) and the backing surface (what a repaint
// restores it from while the retain flag is set). `surfaceLock` guards both
// images between the drawing built-ins and the paint handler.
struct DrawingState {
  std::mutex surfaceLock;
  QImage picture;
  QImage backing;  // null until the backing surface is created
  std::atomic<int32_t> retain{1};
  std::optional<PenSpec> pen;  // none: solid black, one pixel
  BrushSpec brush;
  uint32_t textColour = 0x000000;
  uint32_t textBackground = 0xFFFFFF;
  uint32_t pixelColour = 0x000000;
  int32_t backgroundMode = 2;  // 1 transparent, 2 opaque
  LogicalFont font;
};

// Fills (0, 0, width, height) white on the picture and, when it exists, on
// the backing surface, whatever the retain flag.
void clearToWhite(DrawingState& drawing);
// The picture copies the backing surface (after a white fill), as a repaint
// does while the retain flag is set.
void restoreFromBacking(DrawingState& drawing);

// The state the built-ins share with the host.
struct HostState {
  ScreenRect promptRect;
  DrawingState drawing;
  EventInput events;
};

}  // namespace vantic
