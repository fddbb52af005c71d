// The operand of LibraryCall: which function of which library, and how many
// arguments the call passes. The compiler packs it, the machine and the
// disassembler unpack it, each through these two functions.
//
// Bits 24-31: the library number (0: the built-ins, else the applet's
// extension library of that number); bits 16-23: the argument count; bits
// 0-15: the function's number (a built-in's row).
#pragma once

#include <cstdint>

namespace vantic {

struct CallOperand {
  int library = 0;
  int argc = 0;
  int function = 0;
};

constexpr int32_t packCallOperand(int library, int argc, int function) {
  return int32_t((uint32_t(library) & 0xFF) << 24 | (uint32_t(argc) & 0xFF) << 16 | (uint32_t(function) & 0xFFFF));
}

constexpr CallOperand unpackCallOperand(int32_t operand) {
  uint32_t bits = uint32_t(operand);
  return {int(bits >> 24), int(bits >> 16 & 0xFF), int(bits & 0xFFFF)};
}

// A call of a built-in row: library 0.
constexpr bool callsBuiltin(int32_t operand) { return unpackCallOperand(operand).library == 0; }

}  // namespace vantic
