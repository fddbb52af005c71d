/*
 * Records which source file and line each instruction came from and which function it lies in, and
 * stores that record as bytes. The builder calls addFile, addFunction and addRow with rising
 * instruction numbers, and may cut off a tail with truncate. find and describe look places up by
 * binary search, which needs both lists sorted by instruction. encode writes little-endian 32-bit
 * numbers and UTF-16 texts, and decode reads them back through Reader, refusing any size the
 * remaining bytes cannot hold.
 */
#include "vm/line_table.h"

#include <algorithm>

#include "vm/number_text.h"

namespace vantic {
namespace {

constexpr uint32_t kMagic = 0x544C4E56;  // "VNLT"
constexpr int32_t kFormat = 1;

// Little-endian: 0x01020304 is written as the bytes 04 03 02 01.
void putI32(std::vector<uint8_t>& out, int32_t value) {
  auto v = uint32_t(value);
  for (int k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
}

// The length in UTF-16 units comes first, then each unit low byte first, with no terminator.
void putText(std::vector<uint8_t>& out, std::u16string_view text) {
  putI32(out, int32_t(text.size()));
  for (char16_t unit : text) {
    out.push_back(uint8_t(unit));
    out.push_back(uint8_t(unit >> 8));
  }
}

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool i32(int32_t& out) {
    // pos_ never exceeds the size, so the subtraction cannot wrap; with fewer than 4 bytes left
    // this fails and pos_ is unchanged.
    if (bytes_.size() - pos_ < 4) return false;
    uint32_t v = 0;
    // Builds the value from the highest byte down, the inverse of putI32.
    for (int k = 3; k >= 0; --k) v = v << 8 | bytes_[pos_ + size_t(k)];
    pos_ += 4;
    out = int32_t(v);
    return true;
  }
  bool count(int32_t& out, size_t minBytesEach) {
    // Caps a count by what the remaining bytes could hold at minBytesEach per item, so an
    // oversized count fails here instead of resizing a list. For example, 10 bytes left at 4 per
    // item allows at most 2. Negative counts also fail.
    return i32(out) && out >= 0 && size_t(out) <= (bytes_.size() - pos_) / minBytesEach;
  }
  bool text(std::u16string& out) {
    int32_t length;
    // count has guaranteed that 2 * length bytes remain, so the unit loop below reads in range.
    if (!count(length, 2)) return false;
    out.resize(size_t(length));
    for (char16_t& unit : out) {
      unit = char16_t(bytes_[pos_] | bytes_[pos_ + 1] << 8);
      pos_ += 2;
    }
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

}  // namespace

int32_t LineTable::addFile(std::u16string name) {
  files_.push_back(std::move(name));
  // The returned index is the file number that addRow and the rows use.
  return int32_t(files_.size() - 1);
}

void LineTable::addFunction(int32_t start, std::u16string name) {
  functions_.push_back({start, std::move(name)});
}

void LineTable::addRow(int32_t instruction, int32_t file, int32_t line) {
  // A row marks where a place begins, so a row repeating the last row's file and line is dropped:
  // after {10, 0, 5}, addRow(14, 0, 5) adds nothing.
  if (!rows_.empty() && rows_.back().file == file && rows_.back().line == line) return;
  // A new place for the same instruction replaces the old one: addRow(10, 0, 5) then addRow(10, 0,
  // 7) leave the single row {10, 0, 7}.
  if (!rows_.empty() && rows_.back().instruction == instruction) {
    rows_.back() = {instruction, file, line};
    return;
  }
  rows_.push_back({instruction, file, line});
}

// Drops rows and function starts at or past instructionCount; popping from the back is enough only
// because both lists are in instruction order.
void LineTable::truncate(int32_t instructionCount) {
  while (!rows_.empty() && rows_.back().instruction >= instructionCount) rows_.pop_back();
  while (!functions_.empty() && functions_.back().instruction >= instructionCount) functions_.pop_back();
}

bool LineTable::find(uint32_t instruction, SourcePlace& out) const {
  auto row = std::upper_bound(rows_.begin(), rows_.end(), instruction,
                              [](uint32_t at, const Row& r) { return int64_t(at) < int64_t(r.instruction); });
  if (row == rows_.begin()) return false;
  --row;
  // A line of 0 or less, or a file number outside files_, counts as no place.
  if (row->line <= 0 || row->file < 0 || size_t(row->file) >= files_.size()) return false;
  out.file = files_[size_t(row->file)];
  out.line = row->line;
  out.function = {};
  auto fn = std::upper_bound(functions_.begin(), functions_.end(), instruction,
                             [](uint32_t at, const FunctionStart& f) { return int64_t(at) < int64_t(f.instruction); });
  // The function is the last one starting at or before the instruction; if there is none, the name
  // stays empty.
  if (fn != functions_.begin()) out.function = std::prev(fn)->name;
  return true;
}

std::u16string LineTable::describe(uint32_t instruction) const {
  SourcePlace place;
  // Produces "file:line", followed by ", in function name" when a function is known; the result is
  // empty when find has no place.
  if (!find(instruction, place)) return {};
  std::u16string text(place.file);
  text += u":" + formatInt(place.line);
  if (!place.function.empty()) {
    text += u", in function ";
    text += place.function;
  }
  return text;
}

std::vector<uint8_t> LineTable::encode() const {
  std::vector<uint8_t> out;
  // The order is magic, format, files, functions, rows, and decode reads them in the same order.
  putI32(out, int32_t(kMagic));
  putI32(out, kFormat);
  putI32(out, int32_t(files_.size()));
  for (const auto& name : files_) putText(out, name);
  putI32(out, int32_t(functions_.size()));
  for (const auto& f : functions_) {
    putI32(out, f.instruction);
    putText(out, f.name);
  }
  putI32(out, int32_t(rows_.size()));
  for (const Row& r : rows_) {
    putI32(out, r.instruction);
    putI32(out, r.file);
    putI32(out, r.line);
  }
  return out;
}

bool LineTable::decode(const std::vector<uint8_t>& bytes) {
  *this = LineTable();
  // Everything is built in a local table and moved in only after every check passes, so on any
  // failure this table stays empty.
  LineTable table;
  Reader in(bytes);
  int32_t magic, format, count;
  if (!in.i32(magic) || uint32_t(magic) != kMagic || !in.i32(format) || format != kFormat) return false;
  // Minimum bytes per item: 4 for a file name (its length), 8 for a function (start and name
  // length), 12 for a row.
  if (!in.count(count, 4)) return false;
  table.files_.resize(size_t(count));
  for (auto& name : table.files_) {
    if (!in.text(name)) return false;
  }
  if (!in.count(count, 8)) return false;
  table.functions_.resize(size_t(count));
  for (auto& f : table.functions_) {
    if (!in.i32(f.instruction) || !in.text(f.name)) return false;
  }
  if (!in.count(count, 12)) return false;
  table.rows_.resize(size_t(count));
  for (Row& r : table.rows_) {
    if (!in.i32(r.instruction) || !in.i32(r.file) || !in.i32(r.line)) return false;
  }
  // Lookups search by instruction number, so both lists must be in order.
  auto byRow = [](const Row& a, const Row& b) { return a.instruction < b.instruction; };
  auto byFunction = [](const FunctionStart& a, const FunctionStart& b) { return a.instruction < b.instruction; };
  // Out-of-order lists are refused rather than sorted.
  if (!std::is_sorted(table.rows_.begin(), table.rows_.end(), byRow) ||
      !std::is_sorted(table.functions_.begin(), table.functions_.end(), byFunction)) {
    return false;
  }
  *this = std::move(table);
  return true;
}

}  // namespace vantic
