// Constant folding with the machine's own rules: a folded operation gives
// exactly the value the opcode would compute at run time.
#pragma once

#include "vm/opcode.h"
#include "vm/value.h"

namespace vantic::compiler {

// `a op b` for the arithmetic, bit and comparison opcodes. False when the
// machine would show a warning or fail (a string divided, a float shifted,
// the one overflowing division): such operations are left to run time.
bool foldBinary(Opcode op, const Value& a, const Value& b, Value& out);
// Neg, Not and BNot; false when the machine would warn.
bool foldUnary(Opcode op, const Value& a, Value& out);
// The truth of a constant, as JmpZ and Not see it.
bool constantTruth(const Value& v);

}  // namespace vantic::compiler
