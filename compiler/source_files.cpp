/*
 * Reads the bytes of source files, from the disk or from a map held in memory, and turns them into
 * UTF-16 text. decodeSource tries UTF-16 with a byte order mark first, then UTF-8, then falls back
 * to Windows-1252, using the two decoders local to this file. resolveRelative builds the path of a
 * file named in a directive from the directory of the file that names it.
 */
#include "compiler/source_files.h"

#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "compiler/memory_advice.h"
#include "vm/ref_string.h"

namespace vantic::compiler {
namespace {

// 256 shifted left by 20 is 268,435,456 bytes, the 256 MiB limit on a file read from disk.
constexpr off_t kMaxFileBytes = off_t(256) << 20;

// The code points of bytes 0x80 to 0x9F in Windows-1252 (0 where undefined:
// those bytes map to the same code point).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Decodes UTF-8 into out; false at the first malformed sequence.
bool decodeUtf8(std::string_view in, std::u16string& out) {
  // Never longer than the input: write in place, then cut to size.
  out.clear();
  out.reserve(in.size());
  adviseLargeBuffer(out.data(), out.capacity() * sizeof(char16_t));
  // Each UTF-8 sequence yields no more UTF-16 units than it has bytes (one byte gives one unit,
  // four bytes give two), so in.size() units always suffice and w never runs past the end.
  out.resize(in.size());
  char16_t* w = out.data();
  size_t i = 0;
  const size_t n = in.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      *w++ = char16_t(c);
      ++i;
      continue;
    }
    int extra;
    uint32_t cp;
    uint32_t min;
    // The lead byte gives the number of continuation bytes, the payload bits and the smallest code
    // point the sequence may encode; a stray continuation byte, or a byte from F8 up, fails.
    if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // All continuation bytes must lie before n, so a sequence cut short by the end of the input
    // fails.
    if (i + size_t(extra) >= n) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(in[i + size_t(k)]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, values past U+10FFFF and encoded surrogates are all refused. Example: C0 80
    // decodes to 0, which is below min 0x80, so it fails.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      // From U+10000 on, a code point becomes a surrogate pair. Example: U+1F600 less 0x10000 is
      // 0xF600, which gives 0xD83D and 0xDE00.
      cp -= 0x10000;
      *w++ = char16_t(0xD800 + (cp >> 10));
      *w++ = char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      *w++ = char16_t(cp);
    }
    i += size_t(extra) + 1;
  }
  // The string is cut to the units actually written.
  out.resize(size_t(w - out.data()));
  return true;
}

std::u16string decodeCp1252(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (char ch : in) {
    auto c = static_cast<unsigned char>(ch);
    char16_t mapped = c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : 0;
    out += mapped ? mapped : char16_t(c);
  }
  return out;
}

}  // namespace

bool DiskFiles::read(const std::string& path, std::string& bytes) {
  if (path.empty()) return false;
  // With O_NONBLOCK the open does not wait on a FIFO or a device, which fstat then refuses as not
  // regular.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes;
  if (ok) {
    bytes.clear();
    bytes.reserve(size_t(st.st_size));
    adviseLargeBuffer(bytes.data(), bytes.capacity());
    bytes.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
      // An interrupted read is retried; a zero or failing read ends the loop with the bytes read
      // so far.
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += size_t(got);
    }
    bytes.resize(done);  // a file that shrank while being read
  }
  ::close(fd);
  return ok;
}

bool MemoryFiles::read(const std::string& path, std::string& bytes) {
  auto it = files_.find(path);
  if (it == files_.end()) return false;
  bytes = it->second;
  return true;
}

std::u16string decodeSource(std::string_view bytes) {
  auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  bool littleEndian = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
  bool bigEndian = bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
  if (littleEndian || bigEndian) {
    std::u16string out;
    out.reserve((bytes.size() - 2) / 2);
    // The bound i + 1 < size stops before an odd last byte, which is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      out += bigEndian ? char16_t(byte(i) << 8 | byte(i + 1)) : char16_t(byte(i) | byte(i + 1) << 8);
    }
    return out;
  }
  std::string_view text = bytes;
  // A UTF-8 mark is dropped before decoding.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::u16string out;
  if (decodeUtf8(text, out)) return out;
  // Windows-1252 text ends at its first zero byte, as the editor reads it; a
  // UTF-8 mark before bytes that are not UTF-8 is read as its characters.
  return decodeCp1252(bytes.substr(0, bytes.find('\0')));
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  // Example: "/a/b/c.vn" gives "/a/b/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string resolveRelative(const std::string& includingFile, std::u16string_view name) {
  std::string path = utf8FromUtf16(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // Example: "art\\logo.bin" named from "/virtual/main.vn" becomes "/virtual/art/logo.bin".
  if (!path.empty() && path[0] == '/') return path;
  return directoryOf(includingFile) + path;
}

}  // namespace vantic::compiler
