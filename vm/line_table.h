// The line table: which source file, line and function each instruction of
// an applet was compiled from, so that runtime errors and warnings can name
// the place in the program instead of only an instruction number.
//
// The compiler stores it in the applet as a resource with identifier
// kLineTableResourceId, which no applet can use (applet resources are
// numbered from 1). An applet without it runs exactly as before.
//
// Resource layout, all numbers 32-bit little-endian, texts as a count of
// UTF-16 code units followed by the units:
//   magic "VNLT", format 1
//   file count, then each file name
//   function count, then each: first instruction, name
//   row count, then each: first instruction, file index, line
// Functions and rows are in instruction order; a row covers the
// instructions up to the next row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantic {

inline constexpr int32_t kLineTableResourceId = -1;

struct SourcePlace {
  std::u16string_view file;
  int32_t line = 0;
  std::u16string_view function;  // empty outside any function
};

class LineTable {
 public:
  bool empty() const { return rows_.empty(); }

  int32_t addFile(std::u16string name);
  void addFunction(int32_t start, std::u16string name);
  // The instructions from `instruction` on come from this line, until the
  // next row. A row that repeats the place of the last one adds nothing.
  void addRow(int32_t instruction, int32_t file, int32_t line);
  // Forgets the functions and rows from `instructionCount` on (code that was
  // emitted and then taken back).
  void truncate(int32_t instructionCount);

  // The place of an instruction; false when the table does not cover it.
  bool find(uint32_t instruction, SourcePlace& out) const;
  // "game.vn:12, in function draw" (without the function part outside any
  // function); empty when the table does not cover the instruction.
  std::u16string describe(uint32_t instruction) const;

  std::vector<uint8_t> encode() const;
  // False (and the table left empty) when the bytes are not a valid table.
  bool decode(const std::vector<uint8_t>& bytes);

  struct Row {
    int32_t instruction;
    int32_t file;
    int32_t line;
  };
  struct FunctionStart {
    int32_t instruction;
    std::u16string name;
  };
  const std::vector<std::u16string>& files() const { return files_; }
  const std::vector<Row>& rows() const { return rows_; }
  const std::vector<FunctionStart>& functions() const { return functions_; }

 private:
  std::vector<std::u16string> files_;
  std::vector<FunctionStart> functions_;
  std::vector<Row> rows_;
};

}  // namespace vantic
