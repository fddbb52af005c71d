#include "platform/file_stream.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_operations.h"
#include "vm/little_endian.h"

namespace vantic {
namespace {

int32_t low32(off_t value) { return int32_t(uint32_t(uint64_t(value))); }

// A descriptor opened without blocking: a pipe stays so (a read gives what
// is there, also when this handle is the pipe's only writer); anything else
// reads and writes as usual from here on.
bool keepsUsualBlocking(int fd, const struct stat& st) {
  return S_ISFIFO(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
}

}  // namespace

int32_t FileStream::open(int32_t flags) {
  if (isOpen()) close();
  static constexpr int kAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
  int32_t access = flags & open_flags::kAccessMask;
  if (access == 3) return kOpenFailed;
  // Non-blocking, so that a pipe without a partner does not hold the open
  // for ever.
  int oflags = kAccess[access] | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (flags & open_flags::kCreate) {
    oflags |= (flags & open_flags::kKeepExisting) ? O_CREAT : O_CREAT | O_TRUNC;
  }
  // A read-only file is neither written nor emptied, whoever asks.
  if ((access != 0 || (oflags & O_TRUNC)) && isReadOnly(path)) return kOpenFailed;
  int fd;
  do {
    fd = ::open(path.c_str(), oflags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kOpenFailed;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || !keepsUsualBlocking(fd, st)) {
    ::close(fd);
    return kOpenFailed;
  }
  // Marks the file as open for the checks that refuse to destroy it; a file
  // system without these locks only loses that check.
  if (S_ISREG(st.st_mode)) flock(fd, LOCK_SH | LOCK_NB);
  descriptor_ = fd;
  return 0;
}

void FileStream::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = kNoFile;
}

int FileStream::release() {
  int fd = descriptor_;
  descriptor_ = kNoFile;
  return fd;
}

int32_t FileStream::read(void* buffer, int32_t n) {
  if (n <= 0) return 0;
  if (channel_) return channel_->read(buffer, n);
  ssize_t got;
  do {
    got = ::read(descriptor_, buffer, size_t(n));
  } while (got < 0 && errno == EINTR);
  return got > 0 ? int32_t(got) : 0;
}

int32_t FileStream::readInt32() {
  uint8_t b[4] = {};
  read(b, 4);
  return int32_t(little_endian::load32(b));
}

int32_t FileStream::readUInt16() {
  uint8_t b[2] = {};
  read(b, 2);
  return int32_t(little_endian::load16(b));
}

int32_t FileStream::readByte() {
  uint8_t b = 0;
  read(&b, 1);
  return b;
}

int64_t FileStream::readInt64() {
  uint8_t b[8] = {};
  read(b, 8);
  return int64_t(little_endian::load64(b));
}

int32_t FileStream::write(const void* buffer, int32_t n) {
  if (n <= 0) return 0;
  if (channel_) return channel_->write(buffer, n);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  int32_t done = 0;
  while (done < n) {
    ssize_t put = ::write(descriptor_, bytes + done, size_t(n - done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += int32_t(put);
  }
  return done > 0 ? done : -1;
}

int32_t FileStream::writeByte(int32_t v) {
  uint8_t b = uint8_t(v);
  return write(&b, 1);
}

int32_t FileStream::writeUInt16(int32_t v) {
  uint8_t b[2];
  little_endian::store(b, uint32_t(v), 2);
  return write(b, 2);
}

int32_t FileStream::writeInt32(int32_t v) {
  uint8_t b[4];
  little_endian::store(b, uint32_t(v), 4);
  return write(b, 4);
}

int32_t FileStream::writeWide(std::u16string_view s) {
  std::string bytes;
  bytes.reserve(s.size() * 2);
  little_endian::appendUtf16(bytes, s);
  return write(bytes.data(), int32_t(bytes.size()));
}

int32_t FileStream::writeNarrow(std::u16string_view s) {
  std::string bytes;
  bytes.reserve(s.size());
  for (char16_t unit : s) bytes.push_back(char(unit & 0xFF));
  return write(bytes.data(), int32_t(bytes.size()));
}

int32_t FileStream::size() const {
  if (!isOpen()) return 0;
  struct stat st;
  if (fstat(descriptor_, &st) != 0) return -1;
  return low32(st.st_size);
}

int32_t FileStream::position() const {
  if (!isOpen()) return 0;
  return low32(lseek(descriptor_, 0, SEEK_CUR));
}

int32_t FileStream::seek(int32_t distance, int32_t origin) {
  if (!isOpen()) return 0;
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return -1;
  return low32(lseek(descriptor_, off_t(distance), kWhence[origin]));
}

void FileStream::truncate(int32_t length) {
  if (!isOpen() || length < 0) return;
  // The size reported afterwards tells an applet whether this worked.
  if (lseek(descriptor_, off_t(length), SEEK_SET) < 0 || ftruncate(descriptor_, off_t(length)) != 0) return;
}

void FileStream::flush() {
  // Nothing reports a failed flush (the row has no result); a descriptor
  // that cannot be synchronised has nothing to flush; a port sends what it
  // still holds.
  if (channel_) channel_->flush();
  else if (isOpen()) static_cast<void>(fsync(descriptor_));
}

int32_t FileStream::sizeOf(const std::string& path) {
  FileStream file;
  file.path = path;
  if (file.open(0) != 0) return 0;
  int32_t size = file.size();
  file.close();
  return size;
}

bool FileStream::exists(const std::string& path) {
  int32_t attributes = fileAttributes(path);
  return attributes != -1 && attributes != file_attribute::kDirectory;
}

}  // namespace vantic
