/*
 * Maps opcode numbers to names and operand kinds through a table generated from the same list as
 * the enumeration, so entry i describes opcode i. Out-of-range codes read as "Invalid" with no
 * operand.
 */
#include "vm/opcode.h"

namespace vantic {
namespace {

struct OpcodeInfo {
  const char* name;
  OperandKind operand;
};

constexpr OpcodeInfo kOpcodes[kOpcodeCount] = {
#define VANTIC_OPCODE_INFO(name, operand, handler, label) {#name, OperandKind::operand},
    VANTIC_OPCODES(VANTIC_OPCODE_INFO)
#undef VANTIC_OPCODE_INFO
};

}  // namespace

const char* opcodeName(int code) {
  if (code < 0 || code >= kOpcodeCount) return "Invalid";
  return kOpcodes[code].name;
}

OperandKind operandKind(int code) {
  if (code < 0 || code >= kOpcodeCount) return OperandKind::None;
  return kOpcodes[code].operand;
}

// Derived from operandKind, so an undefined code reads as having no operand bytes.
int operandSize(int code) {
  switch (operandKind(code)) {
    case OperandKind::Int: return 4;
    case OperandKind::Float: return 8;
    default: return 0;
  }
}

}  // namespace vantic
