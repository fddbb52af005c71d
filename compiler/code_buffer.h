// The instructions of the applet being built, its string constants, and the
// bookkeeping of forward jumps.
//
// Jumps whose target is not known yet form a chain: each pending jump's
// operand holds the instruction number of the previous jump of its chain
// (kNoChain ends it). Fixing a chain walks it and writes the target,
// relative to the current function's Link instruction, into every jump.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "vm/applet_format.h"
#include "vm/line_table.h"

namespace vantic::compiler {

constexpr int32_t kNoChain = -1;

class CodeBuffer {
 public:
  std::vector<Instruction>& code() { return code_; }
  std::vector<std::u16string>& strings() { return strings_; }
  int32_t here() const { return int32_t(code_.size()); }

  int32_t emit(Opcode op, int32_t operand = 0) {
    noteSource();
    code_.push_back(Instruction::make(op, operand));
    return int32_t(code_.size() - 1);
  }
  void emitFloat(double value) {
    noteSource();
    code_.push_back(Instruction::makeFloat(value));
  }

  // The source place of the code emitted from now on (file index as the
  // preprocessor numbers files, 1-based line).
  void setSource(int32_t file, int32_t line) {
    file_ = file;
    line_ = line;
  }
  // Which line each instruction comes from; the file names are added when
  // the program is complete.
  LineTable& lines() { return lines_; }
  void emitString(const std::u16string& text) { emit(CString, stringIndex(text)); }
  // Pop, PopN n, or nothing for n = 0.
  void emitPop(int32_t count);

  // Jump targets count from the current function's Link instruction.
  void setFunctionBase(int32_t base) { base_ = base; }
  int32_t functionBase() const { return base_; }

  int32_t jumpForward(Opcode op, int32_t chain) { return emit(op, chain); }
  void jumpTo(Opcode op, int32_t target) { emit(op, target - base_); }
  void fixChain(int32_t chain, int32_t target);
  void fixChainHere(int32_t chain) { fixChain(chain, here()); }
  int32_t mergeChains(int32_t a, int32_t b);

  // A point to return to when a pushed constant turns out to be folded away:
  // the instructions and the strings added since are dropped.
  struct Mark {
    int32_t code;
    int32_t strings;
  };
  Mark mark() const { return {here(), int32_t(strings_.size())}; }
  void rewind(Mark m);

  int32_t stringIndex(const std::u16string& text);

 private:
  void noteSource() {
    if (line_ > 0) lines_.addRow(here(), file_, line_);
  }

  std::vector<Instruction> code_;
  std::vector<std::u16string> strings_;
  std::unordered_map<std::u16string, int32_t> stringIndex_;
  int32_t base_ = 0;
  int32_t file_ = 0;
  int32_t line_ = 0;
  LineTable lines_;
};

}  // namespace vantic::compiler
