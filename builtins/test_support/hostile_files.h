// Small files whose headers declare what a test chooses: pictures of each
// format Qt reads declaring any size (with little or no pixel data behind
// the header, as a decoding bomb has), and WAV files of a given length.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <string_view>
#include <vector>

namespace vantic::testing {

using FileBytes = std::vector<uint8_t>;

namespace hostile_detail {

inline void put16le(FileBytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void put32le(FileBytes& b, uint32_t v) {
  put16le(b, v);
  put16le(b, v >> 16);
}
inline void put16be(FileBytes& b, uint32_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
inline void put32be(FileBytes& b, uint32_t v) {
  put16be(b, v >> 16);
  put16be(b, v);
}
inline void putText(FileBytes& b, std::string_view text) { b.insert(b.end(), text.begin(), text.end()); }

inline uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

inline void pngChunk(FileBytes& b, std::string_view type, const FileBytes& body) {
  put32be(b, uint32_t(body.size()));
  size_t start = b.size();
  putText(b, type);
  b.insert(b.end(), body.begin(), body.end());
  put32be(b, crc32(b.data() + start, b.size() - start));
}

}  // namespace hostile_detail

// A 24-bit .bmp declaring width x height (a negative height: rows stored top
// first); pixel rows follow only up to 16 of them, all white.
inline FileBytes bitmapDeclaring(int32_t width, int32_t height) {
  using namespace hostile_detail;
  uint32_t rowBytes = (uint32_t(width) * 3 + 3) / 4 * 4;
  uint32_t rows = uint32_t(height < 0 ? -int64_t(height) : height);
  uint32_t written = rows < 16 ? rows : 16;
  FileBytes b;
  putText(b, "BM");
  put32le(b, 54 + rowBytes * rows);
  put32le(b, 0);
  put32le(b, 54);
  put32le(b, 40);
  put32le(b, uint32_t(width));
  put32le(b, uint32_t(height));
  put16le(b, 1);
  put16le(b, 24);
  put32le(b, 0);
  put32le(b, rowBytes * rows);
  for (int i = 0; i < 4; ++i) put32le(b, 0);
  b.insert(b.end(), size_t(rowBytes) * written, 0xFF);
  return b;
}

// An 8-bit grey PNG declaring width x height. With `allRows` its compressed
// data holds every (black) row, so that a reader decodes it whole; without,
// the data ends after the header.
inline FileBytes pngDeclaring(uint32_t width, uint32_t height, bool allRows = false) {
  using namespace hostile_detail;
  FileBytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  FileBytes header;
  put32be(header, width);
  put32be(header, height);
  header.insert(header.end(), {8, 0, 0, 0, 0});  // 8 bits, grey, deflate, no filter, no interlace
  pngChunk(b, "IHDR", header);
  QByteArray raw(allRows ? qsizetype(height) * (qsizetype(width) + 1) : 1, '\0');
  QByteArray zlib = qCompress(raw, 9).mid(4);  // without Qt's length prefix
  pngChunk(b, "IDAT", FileBytes(zlib.begin(), zlib.end()));
  pngChunk(b, "IEND", {});
  return b;
}

// A GIF whose screen is width x height, with one 1 x 1 picture in it.
inline FileBytes gifDeclaring(uint16_t width, uint16_t height) {
  using namespace hostile_detail;
  FileBytes b;
  putText(b, "GIF89a");
  put16le(b, width);
  put16le(b, height);
  b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});  // two colours
  b.insert(b.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
  return b;
}

// A progressive grey JPEG declaring width x height: its tables, then a
// first scan whose data ends almost at once. A decoder keeps the whole
// picture's coefficients for such a file, two bytes a pixel, before it
// reads any of it.
inline FileBytes progressiveJpegDeclaring(uint16_t width, uint16_t height) {
  using namespace hostile_detail;
  FileBytes b{0xFF, 0xD8};
  b.insert(b.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});  // quantisation table 0: all 1
  b.insert(b.end(), 64, 1);
  b.insert(b.end(), {0xFF, 0xC2, 0x00, 0x0B, 0x08});  // progressive frame, 8 bits
  put16be(b, height);
  put16be(b, width);
  b.insert(b.end(), {0x01, 0x01, 0x11, 0x00});  // one component, 1 x 1, table 0
  b.insert(b.end(), {0xFF, 0xC4, 0x00, 0x14, 0x00, 1});  // DC table 0: one code of 1 bit ...
  b.insert(b.end(), 15, 0);
  b.push_back(0);                                          // ... for difference 0
  b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00});  // DC scan
  b.insert(b.end(), 8, 0x00);
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

// A 16-bit mono WAV file of `frames` frames of silence at 8000 Hz.
inline FileBytes waveOfFrames(uint32_t frames) {
  using namespace hostile_detail;
  FileBytes b;
  putText(b, "RIFF");
  put32le(b, 36 + frames * 2);
  putText(b, "WAVEfmt ");
  put32le(b, 16);
  put16le(b, 1);
  put16le(b, 1);
  put32le(b, 8000);
  put32le(b, 16000);
  put16le(b, 2);
  put16le(b, 16);
  putText(b, "data");
  put32le(b, frames * 2);
  b.insert(b.end(), size_t(frames) * 2, 0);
  return b;
}

}  // namespace vantic::testing
