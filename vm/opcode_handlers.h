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

// One handler per opcode the list marks Handler; the other codes run
// opWithoutHandler. A listed handler that no file defines fails the link.
#define VANTIC_HANDLER_DECLARATION_Handler(name) bool op##name(Machine& m);
#define VANTIC_HANDLER_DECLARATION_NoHandler(name)
#define VANTIC_DECLARE_HANDLER(name, operand, handler, label) VANTIC_HANDLER_DECLARATION_##handler(name)
VANTIC_OPCODES(VANTIC_DECLARE_HANDLER)
#undef VANTIC_DECLARE_HANDLER
#undef VANTIC_HANDLER_DECLARATION_Handler
#undef VANTIC_HANDLER_DECLARATION_NoHandler

// Opcodes without a defined effect fail, giving the standard runtime error.
bool opWithoutHandler(Machine& m);

}  // namespace vantic::opcodes
