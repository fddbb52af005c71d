// The instruction set: codes, names and operand sizes.
#pragma once

#include <cstdint>

namespace vantic {

enum Opcode : uint8_t {
  CInt, CChar, CFloat, CString, ToInt, ToChar, ToFloat, ToString,
  Load, Save, Array, IncA, DecA, IncB, DecB, Add,
  Sub, Mult, Div, Mod, Neg, Not, And, Or,
  Eq, NEq, LT, LTE, GT, GTE, Jmp, JmpZ,
  JmpNZ, Ret, SetRet, SetRet0, Pop, PopN, Link, UnLink,
  Halt, Swap, BAnd, BOr, BNot, SL, SR, Xor,
  WordPFP, RelativeCall, RelativeStackCall, DirectCall, DirectStackCall, DupTop, DupTopBlock, LibraryCall,
  LoadN, SaveN, EqBlock, StackToGlobal, StackInit, StaticLibCall,
};

// Opcode bytes 0 to 61 are defined; 62 and 63 are named "Invalid".
constexpr int kOpcodeCount = 62;
constexpr int kOpcodeNameCount = 64;

// The opcode's name as runtime errors show it ("Invalid" for 62 and above).
const char* opcodeName(int code);

// Bytes of operand that follow the opcode byte in the code section: 0, 4 or 8.
int operandSize(int code);

}  // namespace vantic
