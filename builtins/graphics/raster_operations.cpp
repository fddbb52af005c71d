/*
 * Runs the raster operations. blit and drawTransparent clip the request with clipCopy to the
 * destination, and to the source when it is read. They then combine the clipped rows, either
 * through a loop chosen for a common operation code or through the general combine. stretch clips
 * to the destination itself and maps each destination pixel back to a source pixel. Every write
 * replaces only the 24 colour bits and keeps the destination's top byte. Each entry point returns
 * the bounding rectangle of what it wrote.
 */
#include "builtins/graphics/raster_operations.h"

#include <algorithm>

namespace vantic::raster {
namespace {

constexpr uint32_t kColourBits = 0x00FFFFFF;

// Clips a destination rectangle to the destination and, when `source` is
// given, to the source area that it reads at the same offset.
struct Clip {
  int32_t dx, dy, sx, sy, width, height;
  bool empty() const { return width <= 0 || height <= 0; }
};

Clip clipCopy(const PixelArea& dst, int64_t dx, int64_t dy, int64_t w, int64_t h, const ConstPixelArea* src,
              int64_t sx, int64_t sy) {
  // A negative start moves the other offset by the same amount and shortens the length. For
  // example, dx = -3, sx = 10, w = 20 gives dx = 0, sx = 13, w = 17. The length is then cut at the
  // area's edge.
  auto cut = [](int64_t& d, int64_t& s, int64_t& len, int64_t limit) {
    if (d < 0) {
      s -= d;
      len += d;
      d = 0;
    }
    if (d + len > limit) len = limit - d;
  };
  cut(dx, sx, w, dst.width);
  cut(dy, sy, h, dst.height);
  // Clipping to the source swaps the roles, so the destination offset moves with the source.
  // Lengths only shrink, so the destination clip still holds.
  if (src) {
    cut(sx, dx, w, src->width);
    cut(sy, dy, h, src->height);
  }
  if (w <= 0 || h <= 0) return {0, 0, 0, 0, 0, 0};
  return {int32_t(dx), int32_t(dy), int32_t(sx), int32_t(sy), int32_t(w), int32_t(h)};
}

template <class Op>
void combineRows(const PixelArea& dst, const ConstPixelArea& src, const Clip& c, Op op) {
  for (int32_t y = 0; y < c.height; ++y) {
    uint32_t* d = dst.row(c.dy + y) + c.dx;
    // A source with null pixels, which blit passes when the operation ignores the source, reads as
    // 0.
    const uint32_t* s = src.pixels ? src.row(c.sy + y) + c.sx : nullptr;
    for (int32_t x = 0; x < c.width; ++x) {
      uint32_t sv = s ? s[x] : 0;
      d[x] = (d[x] & ~kColourBits) | (op(sv, d[x]) & kColourBits);
    }
  }
}

// The common operations get loops of their own; the rest use the table.
void combineArea(const PixelArea& dst, const ConstPixelArea& src, const Clip& c, uint8_t rop, uint32_t p) {
  // Each fast case computes its code's truth table directly; for example, 0xCC is the source and
  // 0x55 is NOT destination.
  switch (rop) {
    case 0xCC: combineRows(dst, src, c, [](uint32_t s, uint32_t) { return s; }); break;
    case 0x88: combineRows(dst, src, c, [](uint32_t s, uint32_t d) { return s & d; }); break;
    case 0x66: combineRows(dst, src, c, [](uint32_t s, uint32_t d) { return s ^ d; }); break;
    case 0xEE: combineRows(dst, src, c, [](uint32_t s, uint32_t d) { return s | d; }); break;
    case 0x55: combineRows(dst, src, c, [](uint32_t, uint32_t d) { return ~d; }); break;
    case 0x00: combineRows(dst, src, c, [](uint32_t, uint32_t) { return 0u; }); break;
    case 0xFF: combineRows(dst, src, c, [](uint32_t, uint32_t) { return ~0u; }); break;
    default: combineRows(dst, src, c, [rop, p](uint32_t s, uint32_t d) { return combine(rop, p, s, d); }); break;
  }
}

}  // namespace

std::optional<uint8_t> modeOperation(int32_t mode) {
  if (mode < 0 || mode >= int32_t(kModeCodes.size())) return std::nullopt;
  // Bits 16 to 23 of the mode's code: mode 0 (0x00CC0020) gives 0xCC.
  return uint8_t(kModeCodes[size_t(mode)] >> 16);
}

uint32_t combine(uint8_t rop, uint32_t pattern, uint32_t source, uint32_t destination) {
  uint32_t result = 0;
  // Each set bit of rop is one term, with index P<<2 | S<<1 | D. That term ORs in the bits where
  // the three inputs match it. 0xCC sets terms 2, 3, 6 and 7, all with S = 1, so the result is the
  // source.
  for (int term = 0; term < 8; ++term) {
    if (!(rop & (1u << term))) continue;
    uint32_t p = (term & 4) ? pattern : ~pattern;
    uint32_t s = (term & 2) ? source : ~source;
    uint32_t d = (term & 1) ? destination : ~destination;
    result |= p & s & d;
  }
  return result;
}

Changed blit(const PixelArea& destination, int32_t dx, int32_t dy, int32_t width, int32_t height,
             const ConstPixelArea& source, int32_t sx, int32_t sy, uint8_t rop, uint32_t pattern) {
  // An operation that ignores the source is not clipped by it and never reads it.
  bool reads = usesSource(rop);
  Clip c = clipCopy(destination, dx, dy, width, height, reads ? &source : nullptr, sx, sy);
  if (c.empty()) return {};
  combineArea(destination, reads ? source : ConstPixelArea{}, c, rop, pattern);
  return {c.dx, c.dy, c.width, c.height};
}

Changed stretch(const PixelArea& destination, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                const ConstPixelArea& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint8_t rop,
                uint32_t pattern) {
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return {};
  bool reads = usesSource(rop);
  int32_t left = std::max<int64_t>(dx, 0), top = std::max<int64_t>(dy, 0);
  int64_t right = std::min<int64_t>(int64_t(dx) + dw, destination.width);
  int64_t bottom = std::min<int64_t>(int64_t(dy) + dh, destination.height);
  Changed changed;
  // The bounds start inverted, so a call that writes nothing gives maxX < minX and an empty
  // result.
  int64_t minX = right, maxX = left - 1, minY = bottom, maxY = top - 1;
  for (int64_t y = top; y < bottom; ++y) {
    // Nearest source row, rounded down: with dy = 0, dh = 4 and sh = 2, rows 0 and 1 read source
    // row sy and rows 2 and 3 read sy + 1.
    int64_t srcY = sy + (y - dy) * sh / dh;
    if (reads && (srcY < 0 || srcY >= source.height)) continue;
    uint32_t* d = destination.row(int32_t(y));
    const uint32_t* s = reads ? source.row(int32_t(srcY)) : nullptr;
    for (int64_t x = left; x < right; ++x) {
      int64_t srcX = sx + (x - dx) * sw / dw;
      uint32_t sv = 0;
      if (reads) {
        if (srcX < 0 || srcX >= source.width) continue;
        sv = s[srcX];
      }
      d[x] = (d[x] & ~kColourBits) | (combine(rop, pattern, sv, d[x]) & kColourBits);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  if (maxX < minX) return changed;
  return {int32_t(minX), int32_t(minY), int32_t(maxX - minX + 1), int32_t(maxY - minY + 1)};
}

Changed drawTransparent(const PixelArea& destination, int32_t dx, int32_t dy, const ConstPixelArea& source,
                        uint32_t transparent) {
  Clip c = clipCopy(destination, dx, dy, source.width, source.height, &source, 0, 0);
  if (c.empty()) return {};
  // Only the colour bits are compared, so a source pixel's top byte never stops a match. A source
  // pixel equal to `transparent` leaves the destination pixel as it was.
  transparent &= kColourBits;
  combineRows(destination, source, c, [transparent](uint32_t s, uint32_t d) {
    return (s & kColourBits) == transparent ? d : s;
  });
  return {c.dx, c.dy, c.width, c.height};
}

}  // namespace vantic::raster
