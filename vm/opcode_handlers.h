// Shared by the opcode handler files: stack checks and the handlers' names.
#pragma once

#include <cstddef>

#include "vm/machine.h"

namespace vantic::opcodes {

// True when the stack holds at least n values. Every handler checks before
// it pops, so no opcode reads below the bottom of the stack.
inline bool has(Machine& m, size_t n) { return m.stack().size() >= n; }

// A handler that pushes without bound checks the stack's height first.
inline bool roomFor(Machine& m, size_t more) {
  if (m.stack().size() + more > kMaxStackHeight) {
    m.outOfMemory();
    return false;
  }
  return true;
}

#define VANTIC_DATA_OPCODES(X) \
  X(CInt) X(CChar) X(CFloat) X(CString) X(ToInt) X(ToChar) X(ToFloat) X(ToString) \
  X(Load) X(Save) X(IncA) X(DecA) X(IncB) X(DecB) X(Add) X(Sub) X(Mult) X(Div) X(Mod) \
  X(Neg) X(Not) X(And) X(Or) X(Eq) X(NEq) X(LT) X(LTE) X(GT) X(GTE) \
  X(BAnd) X(BOr) X(BNot) X(SL) X(SR) X(Xor)

#define VANTIC_CONTROL_OPCODES(X) \
  X(Jmp) X(JmpZ) X(JmpNZ) X(Ret) X(SetRet) X(SetRet0) X(Pop) X(PopN) X(Link) X(UnLink) \
  X(Halt) X(Swap) X(WordPFP) X(DirectCall) X(DirectStackCall) X(DupTop) X(DupTopBlock) \
  X(LibraryCall) X(LoadN) X(SaveN) X(EqBlock) X(StackInit)

#define VANTIC_DECLARE_HANDLER(name) bool op##name(Machine& m);
VANTIC_DATA_OPCODES(VANTIC_DECLARE_HANDLER)
VANTIC_CONTROL_OPCODES(VANTIC_DECLARE_HANDLER)
#undef VANTIC_DECLARE_HANDLER

// Opcodes without a defined effect fail, giving the standard runtime error.
bool opWithoutHandler(Machine& m);

}  // namespace vantic::opcodes
