// FileStream: the runtime's small file class over a POSIX descriptor.
//
// Positions, sizes and counts are 32-bit: only the low 32 bits of a position
// or size exist. Typed values are little-endian. The object does not own its
// descriptor: destroying it closes nothing, and whoever opened a descriptor
// closes it with close(). The built-ins wrap an applet's file in a temporary
// FileStream for each call.
//
// The descriptor -1 means "no file": size, position and seek then give 0. Any
// other descriptor the system refuses behaves as the device's bad handle:
// reads give nothing, writes fail (-1), size and positions give all ones (-1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantic {

// Open flags as applets give them.
namespace open_flags {
inline constexpr int32_t kAccessMask = 3;     // 0 read, 1 write, 2 read and write, 3 invalid
inline constexpr int32_t kCreate = 0x1000;    // create the file, truncating an existing one ...
inline constexpr int32_t kKeepExisting = 0x2000;  // ... unless this is also set: open or create
}  // namespace open_flags

// Bytes that come from something other than a file (a serial port): a
// FileStream over a channel reads, writes and flushes through it, and its
// sizes and positions fail as they do for a device.
class ByteChannel {
 public:
  // As FileStream::read and FileStream::write.
  virtual int32_t read(void* buffer, int32_t n) = 0;
  virtual int32_t write(const void* buffer, int32_t n) = 0;
  virtual void flush() = 0;

 protected:
  ~ByteChannel() = default;
};

class FileStream {
 public:
  static constexpr int kNoFile = -1;
  static constexpr int32_t kOpenFailed = -2;

  FileStream() = default;
  explicit FileStream(int descriptor) : descriptor_(descriptor) {}
  explicit FileStream(ByteChannel& channel) : descriptor_(kNoDescriptor), channel_(&channel) {}

  // The native path that open() opens.
  std::string path;

  // Closes an open descriptor first, then opens `path` as the flags say.
  // 0 on success; kOpenFailed for access bits 3, a directory, or when the
  // system refuses (the descriptor then stays kNoFile). Other openers may
  // always read and write the same file; the position starts at 0.
  int32_t open(int32_t flags);
  void close();
  bool isOpen() const { return descriptor_ != kNoFile; }
  int descriptor() const { return descriptor_; }
  // Gives up the descriptor (to a handle table) and leaves kNoFile.
  int release();

  // One read of up to n bytes; the bytes read (0 at the end or on failure).
  int32_t read(void* buffer, int32_t n);
  // Little-endian values read into zeroed words: bytes that were not
  // delivered stay 0, so a read at the end gives 0.
  int32_t readInt32();
  int32_t readUInt16();
  int32_t readByte();
  int64_t readInt64();

  // Writes n bytes; the number written, or -1 when the system wrote nothing
  // because the write failed (a bad descriptor, a full store).
  int32_t write(const void* buffer, int32_t n);
  int32_t writeByte(int32_t v);     // low 8 bits: 1 or -1
  int32_t writeUInt16(int32_t v);   // low 16 bits: 2 or -1
  int32_t writeInt32(int32_t v);    // 4 or -1
  // UTF-16 units without terminator or length: 2 x length (0 for empty).
  int32_t writeWide(std::u16string_view s);
  // The low 8 bits of each unit, no code-page conversion: length (0 for empty).
  int32_t writeNarrow(std::u16string_view s);

  int32_t size() const;      // low 32 bits of the size
  int32_t position() const;
  // origin 0 from the start, 1 from the current position, 2 from the end;
  // the new position, or -1 when the move fails (a negative position, a bad
  // origin).
  int32_t seek(int32_t distance, int32_t origin);
  // Moves to `length` from the start and ends the file there (extending it
  // with zeros or cutting it). A negative length changes nothing.
  void truncate(int32_t length);
  void flush();

  // The size of the file at a native path; 0 when it cannot be opened.
  static int32_t sizeOf(const std::string& path);
  // True when the path has attributes other than exactly "directory": a
  // plain directory does not count, a read-only one does.
  static bool exists(const std::string& path);

 private:
  // A descriptor the system refuses: sizes and positions of a channel.
  static constexpr int kNoDescriptor = -2;

  int descriptor_ = kNoFile;
  ByteChannel* channel_ = nullptr;
};

}  // namespace vantic
