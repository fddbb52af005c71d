// The compiled applet file: header, sections, reader and writer.
//
// Layout (all numbers little-endian, integers 32-bit signed):
//   96-byte header, then with no gaps: code, string table, global data,
//   library list, resources. Anything after the last section is ignored.
// The reader checks every count and length against the bytes that are really
// there, so a damaged file is refused instead of being trusted.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vm/opcode.h"
#include "vm/value.h"

namespace vantic {

constexpr int32_t kAppletVersion = 3000;
constexpr size_t kAppletHeaderSize = 96;

struct AppletHeader {
  int32_t version = kAppletVersion;
  int32_t instructionCount = 0;
  int32_t codeSize = 0;
  int32_t stringCount = 0;
  int32_t libraryCount = 0;
  int32_t resourceCount = 0;
  int32_t globalBlockCount = 0;
  int32_t windowMode = 0;

  // Field offsets in the file.
  static constexpr size_t kVersionAt = 0, kInstructionCountAt = 24, kCodeSizeAt = 28,
                          kStringCountAt = 32, kLibraryCountAt = 40, kResourceCountAt = 48,
                          kGlobalBlockCountAt = 56, kWindowModeAt = 64;
};

// One decoded instruction: the opcode and its operand (the integer in the
// low 4 bytes, or the whole double for CFloat; zero when there is none).
struct Instruction {
  uint8_t opcode = 0;
  // What the dispatch loop runs here: the opcode itself, or a fused
  // sequence that starts here. Set when the code is installed.
  uint16_t exec = 0;
  union {
    int32_t i;
    double d;
    int64_t raw;
  } operand{.raw = 0};

  static Instruction make(Opcode op, int32_t value = 0) {
    Instruction in;
    in.opcode = op;
    in.operand.raw = 0;
    in.operand.i = value;
    return in;
  }
  static Instruction makeFloat(double value) {
    Instruction in;
    in.opcode = CFloat;
    in.operand.d = value;
    return in;
  }
};

// A typed initialiser of a global cell. A type byte outside 0 to 3 has no
// payload and stores nothing.
struct GlobalInitialiser {
  uint8_t type = vtInt;
  Value value;
};

// N fields by M elements; cell j * N + i holds field i of element j.
struct GlobalBlock {
  int32_t fields = 0;    // N
  int32_t elements = 0;  // M
  std::vector<uint8_t> fieldTypes;             // N type codes
  std::vector<GlobalInitialiser> initialisers;  // K values for cells 0 to K-1

  int64_t cellCount() const { return int64_t(fields) * elements; }
};

struct LibraryEntry {
  std::u16string name;  // as the file gives it; never empty once read
  bool load = true;     // false for the list's first entry (library number 0)
};

struct ResourceEntry {
  int32_t id = 0;
  std::vector<uint8_t> data;
};

// A whole applet in memory: what the reader produces and the writer takes.
struct AppletImage {
  AppletHeader header;
  std::vector<Instruction> code;
  std::vector<std::u16string> strings;
  std::vector<GlobalBlock> globals;
  std::vector<LibraryEntry> libraries;  // written in this order; the first is number 0
  std::vector<ResourceEntry> resources;
};

enum class AppletReadStatus {
  Ok,
  Unreadable,  // missing, unreadable, or shorter than the header: fails silently
  Malformed,   // counts or lengths disagree with the bytes, or an unknown opcode
};

// The largest number of cells one global block may claim.
constexpr int64_t kMaxGlobalCells = int64_t(1) << 26;

// The largest applet file read: anything longer is refused before reading.
constexpr size_t kMaxAppletFileSize = size_t(1) << 30;

// Reads a regular file of at most `limit` bytes (its first `limit` bytes
// with `prefixOnly`). Pipes, devices and folders are refused without being
// read or waited on.
bool readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& out, bool prefixOnly = false);

AppletReadStatus readApplet(const uint8_t* data, size_t size, AppletImage& out);
// Unreadable also for a file that is not a regular file or is too large.
AppletReadStatus readAppletFile(const std::string& path, AppletImage& out);
// The header alone (for the host's choice of runtime and window mode).
bool readAppletHeader(const std::string& path, AppletHeader& out);

// Serialises an image; the header's counts are taken from the sections.
std::vector<uint8_t> writeApplet(const AppletImage& image);
bool writeAppletFile(const AppletImage& image, const std::string& path);

// Encodes instructions as the code section holds them.
std::vector<uint8_t> encodeCode(const std::vector<Instruction>& code);

}  // namespace vantic
