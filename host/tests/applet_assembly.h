// A small assembler for hand-built applets: instructions by opcode, built-in
// calls by their catalog names, string constants and jump labels. The
// runtime's tests use it to build exactly the instruction sequences they
// exercise.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/catalog/catalog.h"
#include "vm/applet_format.h"

namespace vantic {

class AppletAssembly {
 public:
  // Appends an instruction; returns its number.
  int op(Opcode opcode, int32_t operand = 0) {
    image_.code.push_back(Instruction::make(opcode, operand));
    return int(image_.code.size()) - 1;
  }
  // Pushes a string constant.
  int text(std::u16string_view s) {
    image_.strings.emplace_back(s);
    return op(CString, int32_t(image_.strings.size()) - 1);
  }
  // Calls a built-in with `argc` values from the stack; its result stays on
  // the stack.
  int call(std::string_view name, int argc) {
    const catalog::Row* row = catalog::findByName(name);
    if (!row) throw std::invalid_argument("no built-in named " + std::string(name));
    return op(LibraryCall, int32_t(uint32_t(row->index) | (uint32_t(argc) << 16)));
  }
  // Calls a built-in and drops its result.
  int callDrop(std::string_view name, int argc) {
    int at = call(name, argc);
    op(Pop);
    return at;
  }
  // The number the next instruction gets.
  int here() const { return int(image_.code.size()); }
  // Points a jump at a target instruction.
  void patch(int jump, int target) { image_.code[size_t(jump)].operand.i = target; }

  AppletImage image(int32_t windowMode = 0) const {
    AppletImage copy = image_;
    copy.header.windowMode = windowMode;
    return copy;
  }

 private:
  AppletImage image_;
};

}  // namespace vantic
