// The drawing state: the current pen, brush, colours, background mode and
// font that the drawing built-ins use, and the two screen-sized images they
// draw on: the window's picture (what the screen shows) and the backing
// surface (what a repaint restores the picture from while the retain flag
// is set; with the flag off a repaint leaves the picture white).
//
// The images, the retain flag and the changed area are shared between the
// VM thread, which draws, and the user-interface thread, which shows the
// picture: both touch them only while holding `surfaceLock`. The settings are the
// VM thread's alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include <QImage>
#include <QRect>

namespace vantic {

// A colour as applets give it: 0x00BBGGRR, red in the lowest byte.
using ColourRef = uint32_t;

// Three colour arguments, each cut to its low 8 bits.
constexpr ColourRef colourRef(int32_t r, int32_t g, int32_t b) {
  return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}
// The same colour as a pixel of the images (0xFFRRGGBB).
constexpr uint32_t pixelOf(ColourRef c) {
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// A logical font description, field by field as applets set it.
struct LogicalFont {
  static constexpr size_t kFaceUnits = 32;  // 31 characters and a terminator
  int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 400;
  uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
  uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
  char16_t faceName[kFaceUnits] = {};

  bool operator==(const LogicalFont&) const = default;
};

// The system font's description: what the font starts as and what
// gfx_reset_font returns to.
LogicalFont systemFont();

enum class PenStyle : int32_t { Solid = 0, Dashed = 1, Invisible = 5 };

struct Pen {
  PenStyle style = PenStyle::Solid;
  int32_t width = 1;
  ColourRef colour = 0;
};

class DrawingState {
 public:
  static constexpr int32_t kTransparent = 1;
  static constexpr int32_t kOpaque = 2;

  // --- shared with the user-interface thread (hold `surfaceLock`) ---
  std::mutex surfaceLock;
  QImage picture;
  QImage backing;  // null until the backing surface exists
  std::atomic<int32_t> retain{1};

  // The picture, white, screen-sized; `client` is the part of it the window
  // shows (pixel reads outside it give white, as the platform's invalid
  // colour). `bitsPerPixel` is the virtual screen's depth: at 16 every
  // drawing is cut to 5 bits a component.
  void createPicture(int32_t width, int32_t height, QRect client, int32_t bitsPerPixel);
  // The backing surface, a copy of the picture.
  void createBacking();
  // Both images white (the backing surface whatever the retain flag).
  // True when the window must be told that the picture changed.
  bool clearToWhite();
  // The picture as the paint handler leaves it: white (the window's
  // background), with the backing surface copied over it while the retain
  // flag is set; with the flag off nothing is restored. The flag is read
  // under the lock, so a drawing made after the flag went off is never
  // covered by a copy decided before. (The window, which asks for it,
  // repaints itself.)
  void repaint();
  QRect client() const { return client_; }
  int32_t bitsPerPixel() const { return bitsPerPixel_; }

  // The area of the picture changed since the last take; the drawing side
  // adds to it (true when it was empty before: the window must be told).
  bool addChanged(const QRect& area);
  QRect takeChanged();

  // Cuts the colours of an area to what the screen shows (at 16 bits per
  // pixel: 5 bits a component, the top bits repeated below).
  void fitToDepth(QImage& image, const QRect& area) const;
  uint32_t fitToDepth(uint32_t pixel) const;

  // --- the VM thread's settings ---
  std::optional<Pen> pen;  // none: solid, black, one pixel
  ColourRef brush = 0xFFFFFF;
  ColourRef textColour = 0x000000;
  ColourRef textBackground = 0xFFFFFF;
  ColourRef pixelColour = 0x000000;
  int32_t backgroundMode = kOpaque;
  LogicalFont font = systemFont();

 private:
  QRect client_;
  QRect changed_;
  int32_t bitsPerPixel_ = 24;
};

}  // namespace vantic
