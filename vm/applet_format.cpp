/*
 * Turns applet files into an AppletImage and back. readApplet reads the fixed 96-byte header, then
 * the code, string, global, library and resource sections in file order through a ByteReader, and
 * any failing section makes the whole read Malformed. writeApplet lays the same sections out with
 * a ByteWriter, reserving the header first and patching in counts taken from the sections. File
 * access goes through readRegularFile, which takes only regular files within a size limit, and
 * writeAppletFile, which writes a .part file and renames it into place.
 */
#include "vm/applet_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "vm/little_endian.h"

namespace vantic {
namespace {

// Reads little-endian fields and refuses to pass the end of the bytes.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Cannot underflow: every read checks remaining() before it moves pos_.
  size_t remaining() const { return size_ - pos_; }
  size_t position() const { return pos_; }
  bool skip(size_t n) {
    if (n > remaining()) return false;
    pos_ += n;
    return true;
  }
  bool u8(uint8_t& out) {
    if (remaining() < 1) return false;
    out = data_[pos_++];
    return true;
  }
  bool i32(int32_t& out) {
    uint32_t v;
    if (!u32(v)) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  bool u32(uint32_t& out) {
    if (remaining() < 4) return false;
    out = little_endian::load32(&data_[pos_]);
    pos_ += 4;
    return true;
  }
  bool u16(uint16_t& out) {
    if (remaining() < 2) return false;
    out = little_endian::load16(&data_[pos_]);
    pos_ += 2;
    return true;
  }
  bool f64(double& out) {
    if (remaining() < 8) return false;
    uint64_t bits = little_endian::load64(&data_[pos_]);
    std::memcpy(&out, &bits, 8);
    pos_ += 8;
    return true;
  }
  // A count-prefixed UTF-16 text.
  bool text(std::u16string& out) {
    int32_t length;
    // A length is refused when the bytes left cannot hold that many 16-bit units, before resize
    // allocates; with 10 bytes left, 5 is the largest length allowed.
    if (!i32(length) || length < 0 || size_t(length) > remaining() / 2) return false;
    out.resize(size_t(length));
    // The check above guarantees that each of these reads succeeds, so their results go unchecked.
    for (auto& unit : out) u16(reinterpret_cast<uint16_t&>(unit));
    return true;
  }
  bool bytes(size_t n, std::vector<uint8_t>& out) {
    if (n > remaining()) return false;
    out.assign(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Appends little-endian values to a growing buffer and never fails.
class ByteWriter {
 public:
  void u8(uint8_t v) { out_.push_back(v); }
  void u16(uint16_t v) { little_endian::append(out_, v, 2); }
  void i32(int32_t v) { little_endian::append(out_, uint32_t(v), 4); }
  void f64(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    little_endian::append(out_, bits, 8);
  }
  void text(std::u16string_view s) {
    i32(int32_t(s.size()));
    for (char16_t c : s) u16(c);
  }
  void bytes(const std::vector<uint8_t>& b) { out_.insert(out_.end(), b.begin(), b.end()); }
  // Overwrites 4 bytes already in the buffer, so `at + 4` must not pass its size; writeApplet
  // reserves the header before patching it.
  void putI32At(size_t at, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) out_[at + k] = uint8_t(u >> (8 * k));
  }
  std::vector<uint8_t>& data() { return out_; }

 private:
  std::vector<uint8_t> out_;
};

// Reads all 24 header integers and keeps eight of them, each found at its byte offset divided by
// 4: kCodeSizeAt 28 is fields[7]. The other sixteen are skipped. This fails only when fewer than
// 96 bytes are left.
bool readHeader(ByteReader& in, AppletHeader& h) {
  int32_t fields[24];
  for (int32_t& f : fields) {
    if (!in.i32(f)) return false;
  }
  h.version = fields[AppletHeader::kVersionAt / 4];
  h.instructionCount = fields[AppletHeader::kInstructionCountAt / 4];
  h.codeSize = fields[AppletHeader::kCodeSizeAt / 4];
  h.stringCount = fields[AppletHeader::kStringCountAt / 4];
  h.libraryCount = fields[AppletHeader::kLibraryCountAt / 4];
  h.resourceCount = fields[AppletHeader::kResourceCountAt / 4];
  h.globalBlockCount = fields[AppletHeader::kGlobalBlockCountAt / 4];
  h.windowMode = fields[AppletHeader::kWindowModeAt / 4];
  return true;
}

// Each instruction takes at least its opcode byte, so instructionCount cannot exceed codeSize. The
// instructions are decoded from a reader over the code bytes alone, so an operand cannot reach
// into the string section. Bytes left over after the last instruction are skipped, because the
// outer reader has already moved past codeSize.
bool readCode(ByteReader& in, const AppletHeader& h, std::vector<Instruction>& code) {
  if (h.codeSize < 0 || h.instructionCount < 0 || h.instructionCount > h.codeSize ||
      size_t(h.codeSize) > in.remaining())
    return false;
  std::vector<uint8_t> raw;
  in.bytes(size_t(h.codeSize), raw);
  ByteReader bytes(raw.data(), raw.size());
  code.resize(size_t(h.instructionCount));
  for (Instruction& ins : code) {
    if (!bytes.u8(ins.opcode) || ins.opcode >= kOpcodeCount) return false;
    // Clearing the whole union first leaves the high bytes at zero when only a 4-byte operand is
    // read.
    ins.operand.raw = 0;
    switch (operandSize(ins.opcode)) {
      case 8:
        if (!bytes.f64(ins.operand.d)) return false;
        break;
      case 4:
        if (!bytes.i32(ins.operand.i)) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

bool readStrings(ByteReader& in, int32_t count, std::vector<std::u16string>& strings) {
  // Each string needs at least its 4-byte length, so a larger count cannot be met and is refused
  // before resize allocates.
  if (count < 0 || size_t(count) > in.remaining() / 4) return false;
  strings.resize(size_t(count));
  for (auto& s : strings) {
    if (!in.text(s)) return false;
  }
  return true;
}

bool readTypedValue(ByteReader& in, GlobalInitialiser& init) {
  if (!in.u8(init.type)) return false;
  switch (init.type) {
    case vtInt: {
      int32_t v;
      if (!in.i32(v)) return false;
      init.value = Value::ofInt(v);
      return true;
    }
    case vtChar: {
      uint16_t c;
      if (!in.u16(c)) return false;
      init.value = Value::ofChar(c);
      return true;
    }
    case vtFloat: {
      double d;
      if (!in.f64(d)) return false;
      init.value = Value::ofFloat(d);
      return true;
    }
    case vtString: {
      std::u16string s;
      if (!in.text(s)) return false;
      init.value = Value::ofString(s);
      return true;
    }
    default:
      return true;  // no payload; stores nothing
  }
}

bool readGlobals(ByteReader& in, int32_t count, std::vector<GlobalBlock>& blocks) {
  // 12 bytes is the smallest block: fields, elements and initialiser count, with no types and no
  // values.
  if (count < 0 || size_t(count) > in.remaining() / 12) return false;
  blocks.resize(size_t(count));
  int64_t totalCells = 0;
  for (GlobalBlock& b : blocks) {
    if (!in.i32(b.fields) || !in.i32(b.elements) || b.fields < 0 || b.elements < 0) return false;
    // This is a running total over the blocks read so far, kept as int64. One block adds at most
    // about 2^62, and the total is checked after each addition, so the sum cannot overflow.
    totalCells += b.cellCount();
    if (totalCells > kMaxGlobalCells) return false;
    if (!in.bytes(size_t(b.fields), b.fieldTypes)) return false;
    int32_t k;
    // There can be no more initialisers than cells, and no more than the bytes left, since each
    // one takes at least its type byte.
    if (!in.i32(k) || k < 0 || k > b.cellCount() || size_t(k) > in.remaining()) return false;
    b.initialisers.resize(size_t(k));
    for (GlobalInitialiser& init : b.initialisers) {
      if (!readTypedValue(in, init)) return false;
    }
  }
  return true;
}

// k counts positions in the file, so a skipped empty name still uses up a number. For the names
// "", "a", "b", the entries are "a" and "b", both with load true. For "x", "y", the entry "x" gets
// load false.
bool readLibraries(ByteReader& in, int32_t count, std::vector<LibraryEntry>& libraries) {
  if (count < 0 || size_t(count) > in.remaining() / 4) return false;
  for (int32_t k = 0; k < count; ++k) {
    std::u16string name;
    if (!in.text(name)) return false;
    if (name.empty()) continue;  // takes no place in the library table
    libraries.push_back({std::move(name), k != 0});
  }
  return true;
}

bool readResources(ByteReader& in, int32_t count, std::vector<ResourceEntry>& resources) {
  // Each resource takes at least 8 bytes: its id and its size.
  if (count < 0 || size_t(count) > in.remaining() / 8) return false;
  resources.resize(size_t(count));
  for (ResourceEntry& r : resources) {
    int32_t size;
    if (!in.i32(r.id) || !in.i32(size) || size < 0 || !in.bytes(size_t(size), r.data)) return false;
  }
  return true;
}

// Mirrors readTypedValue: a type byte outside the four known types is written with no payload.
void writeTypedValue(ByteWriter& out, const GlobalInitialiser& init) {
  out.u8(init.type);
  switch (init.type) {
    case vtInt: out.i32(init.value.asInt()); break;
    case vtChar: out.u16(init.value.asChar()); break;
    case vtFloat: out.f64(init.value.asFloat()); break;
    case vtString: out.text(init.value.textView()); break;
    default: break;
  }
}

}  // namespace

AppletReadStatus readApplet(const uint8_t* data, size_t size, AppletImage& out) {
  // Clears any earlier image. On Malformed, out keeps the sections that were read before the
  // failure.
  out = AppletImage();
  // A file too short for its header is Unreadable, not Malformed.
  if (size < kAppletHeaderSize) return AppletReadStatus::Unreadable;
  ByteReader in(data, size);
  // Cannot fail after the size check above, so the result is ignored.
  readHeader(in, out.header);
  const AppletHeader& h = out.header;
  // && stops at the first section that fails, and the reader moves through the sections in file
  // order. Any bytes after the resources are left unread.
  bool ok = readCode(in, h, out.code) && readStrings(in, h.stringCount, out.strings) &&
            readGlobals(in, h.globalBlockCount, out.globals) &&
            readLibraries(in, h.libraryCount, out.libraries) &&
            readResources(in, h.resourceCount, out.resources);
  return ok ? AppletReadStatus::Ok : AppletReadStatus::Malformed;
}

bool readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& out, bool prefixOnly) {
  out.clear();
  // Non-blocking, so that opening a pipe does not wait for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  // fstat checks the file that was actually opened. Without prefixOnly, a file larger than limit
  // is refused before anything is read; with it, only the first limit bytes are taken.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (prefixOnly || uint64_t(st.st_size) <= limit);
  if (ok) {
    out.resize(std::min(size_t(st.st_size), limit));
    size_t done = 0;
    while (done < out.size()) {
      ssize_t got = read(fd, out.data() + done, out.size() - done);
      // A read cut short by a signal is retried.
      if (got < 0 && errno == EINTR) continue;
      // End of file or an error stops the loop. A file that shrank after fstat then gives fewer
      // bytes, and the function still returns true, so callers check the size themselves.
      if (got <= 0) break;
      done += size_t(got);
    }
    out.resize(done);
  }
  close(fd);
  return ok;
}

AppletReadStatus readAppletFile(const std::string& path, AppletImage& out) {
  std::vector<uint8_t> bytes;
  // Any file larger than kMaxAppletFileSize (2^30 bytes) is Unreadable.
  if (!readRegularFile(path, kMaxAppletFileSize, bytes)) return AppletReadStatus::Unreadable;
  return readApplet(bytes.data(), bytes.size(), out);
}

bool readAppletHeader(const std::string& path, AppletHeader& out) {
  std::vector<uint8_t> raw;
  // Only the first 96 bytes are read, so even a very large applet gives up its header cheaply.
  if (!readRegularFile(path, kAppletHeaderSize, raw, true) || raw.size() < kAppletHeaderSize) return false;
  ByteReader in(raw.data(), raw.size());
  return readHeader(in, out);
}

// Mirrors readCode: for a 4-byte operand only the low 4 bytes are written, and exec is never
// written.
std::vector<uint8_t> encodeCode(const std::vector<Instruction>& code) {
  ByteWriter out;
  for (const Instruction& ins : code) {
    out.u8(ins.opcode);
    switch (operandSize(ins.opcode)) {
      case 8: out.f64(ins.operand.d); break;
      case 4: out.i32(ins.operand.i); break;
      default: break;
    }
  }
  return std::move(out.data());
}

std::vector<uint8_t> writeApplet(const AppletImage& image) {
  ByteWriter out;
  // The zero-filled header leaves its sixteen unused fields at zero. The code is encoded before
  // the counts are patched, so its byte size is already known.
  out.data().resize(kAppletHeaderSize, 0);
  std::vector<uint8_t> code = encodeCode(image.code);
  out.putI32At(AppletHeader::kVersionAt, image.header.version);
  // Every count comes from the sections themselves. Only version and windowMode come from
  // image.header.
  out.putI32At(AppletHeader::kInstructionCountAt, int32_t(image.code.size()));
  out.putI32At(AppletHeader::kCodeSizeAt, int32_t(code.size()));
  out.putI32At(AppletHeader::kStringCountAt, int32_t(image.strings.size()));
  out.putI32At(AppletHeader::kLibraryCountAt, int32_t(image.libraries.size()));
  out.putI32At(AppletHeader::kResourceCountAt, int32_t(image.resources.size()));
  out.putI32At(AppletHeader::kGlobalBlockCountAt, int32_t(image.globals.size()));
  out.putI32At(AppletHeader::kWindowModeAt, image.header.windowMode);

  out.bytes(code);
  for (const auto& s : image.strings) out.text(s);
  for (const GlobalBlock& b : image.globals) {
    out.i32(b.fields);
    out.i32(b.elements);
    // fieldTypes is padded with zeros or cut off to exactly `fields` bytes, which is what
    // readGlobals expects.
    for (int32_t i = 0; i < b.fields; ++i) out.u8(i < int32_t(b.fieldTypes.size()) ? b.fieldTypes[size_t(i)] : 0);
    out.i32(int32_t(b.initialisers.size()));
    for (const GlobalInitialiser& init : b.initialisers) writeTypedValue(out, init);
  }
  // Only the names are written. The reader derives each entry's load flag from its position.
  for (const LibraryEntry& lib : image.libraries) out.text(lib.name);
  for (const ResourceEntry& r : image.resources) {
    out.i32(r.id);
    out.i32(int32_t(r.data.size()));
    out.bytes(r.data);
  }
  return std::move(out.data());
}

bool writeAppletFile(const AppletImage& image, const std::string& path) {
  std::vector<uint8_t> bytes = writeApplet(image);
  // Writing to a .part file and then renaming it means path never holds a half-written applet. On
  // POSIX, rename also replaces an existing file.
  std::string temp = path + ".part";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // After a failed write the stream is in a failed state, so this check catches it too. The
    // leftover part file is removed.
    if (!file.flush()) {
      std::remove(temp.c_str());
      return false;
    }
  }
  // The block above has already closed the file before it is renamed.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace vantic
