// The instruction set: codes, names and operand kinds, all generated from
// the list in vm/opcode_list.h.
#pragma once

#include <cstdint>

#include "vm/opcode_list.h"

namespace vantic {

enum Opcode : uint8_t {
#define VANTIC_OPCODE_ENUM(name, operand, handler, label) name,
  VANTIC_OPCODES(VANTIC_OPCODE_ENUM)
#undef VANTIC_OPCODE_ENUM
};

// Opcode bytes 0 to kOpcodeCount - 1 are defined; the two bytes after them
// are named "Invalid".
#define VANTIC_COUNT_OPCODE(name, operand, handler, label) +1
constexpr int kOpcodeCount = 0 VANTIC_OPCODES(VANTIC_COUNT_OPCODE);
#undef VANTIC_COUNT_OPCODE
constexpr int kOpcodeNameCount = kOpcodeCount + 2;
static_assert(kOpcodeCount == 62, "the applet format fixes 62 opcodes");

enum class OperandKind : uint8_t { None, Int, Float };

// The opcode's name as runtime errors show it ("Invalid" for kOpcodeCount and above).
const char* opcodeName(int code);

// The kind of operand that follows the opcode in the code section (None for
// an undefined code).
OperandKind operandKind(int code);
// Its size in bytes: 0, 4 or 8.
int operandSize(int code);

}  // namespace vantic
