// The machine's rules for numbers: what the arithmetic, bit and comparison
// opcodes compute on integers, characters and floats.
//
// The dispatch loop's fast paths, the opcode handlers and the compiler's
// constant folding all compute through these functions, so a folded constant
// and a fast path always give what the handler gives. Each binary rule
// returns false for what the opcode does not compute plainly: the one integer
// division that overflows (the instruction fails), an operation the type
// does not have (the handler warns instead), an opcode that is no such
// operation. Conversions between the types are convertTo in vm/value.h.
#pragma once

#include <cstdint>

#include "vm/opcode.h"

namespace vantic::rules {

// Three-way comparisons: -1, 0 or 1. Characters compare unsigned; a NaN is
// greater than everything (it is neither equal nor smaller).
[[gnu::always_inline]] constexpr int compareInts(int32_t a, int32_t b) { return a > b ? 1 : (a < b ? -1 : 0); }
[[gnu::always_inline]] constexpr int compareChars(uint16_t a, uint16_t b) { return a > b ? 1 : (a < b ? -1 : 0); }
[[gnu::always_inline]] constexpr int compareFloats(double a, double b) {
  if (a == b) return 0;
  return a > b ? 1 : -1;
}

constexpr bool isComparison(int op) { return op >= Eq && op <= GTE; }

// Whether a comparison opcode holds for a three-way result.
[[gnu::always_inline]] constexpr bool comparisonHolds(int op, int t) {
  switch (op) {
    case Eq: return t == 0;
    case NEq: return t != 0;
    case LT: return t == -1;
    case LTE: return t <= 0;
    case GT: return t == 1;
    default: return t >= 0;  // GTE
  }
}

// Integers wrap around (two's complement). Division and remainder by 0
// divide by 1; the smallest integer divided by -1 fails. Shifts take the
// count modulo 32; >> keeps the sign. Comparisons give 1 or 0.
[[gnu::always_inline]] constexpr bool intBinary(int op, int32_t a, int32_t b, int32_t& out) {
  uint32_t x = uint32_t(a), y = uint32_t(b);
  switch (op) {
    case Add: out = int32_t(x + y); return true;
    case Sub: out = int32_t(x - y); return true;
    case Mult: out = int32_t(x * y); return true;
    case Div:
    case Mod:
      if (b == 0) b = 1;
      if (a == INT32_MIN && b == -1) return false;
      out = op == Div ? a / b : a % b;
      return true;
    case BAnd: out = int32_t(x & y); return true;
    case BOr: out = int32_t(x | y); return true;
    case Xor: out = int32_t(x ^ y); return true;
    case SL: out = int32_t(x << (y & 31)); return true;
    case SR: out = a >> (y & 31); return true;
    case Eq:
    case NEq:
    case LT:
    case LTE:
    case GT:
    case GTE: out = comparisonHolds(op, compareInts(a, b)) ? 1 : 0; return true;
    default: return false;
  }
}

// Characters are unsigned 16-bit and wrap around; division and remainder
// by 0 divide by 1; shifts keep the low 16 bits.
constexpr bool charBinary(int op, uint16_t a, uint16_t b, uint16_t& out) {
  uint32_t x = a, y = b;
  switch (op) {
    case Add: out = uint16_t(x + y); return true;
    case Sub: out = uint16_t(x - y); return true;
    case Mult: out = uint16_t(x * y); return true;
    case Div: out = uint16_t(x / (y ? y : 1)); return true;
    case Mod: out = uint16_t(x % (y ? y : 1)); return true;
    case BAnd: out = uint16_t(x & y); return true;
    case BOr: out = uint16_t(x | y); return true;
    case Xor: out = uint16_t(x ^ y); return true;
    case SL: out = uint16_t((x << (y & 31)) & 0xFFFF); return true;
    case SR: out = uint16_t(x >> (y & 31)); return true;
    default: return false;
  }
}

// Floats: division by 0 divides by 1. Mod and the bit operations are not
// float operations (the handler warns).
[[gnu::always_inline]] constexpr bool floatBinary(int op, double a, double b, double& out) {
  switch (op) {
    case Add: out = a + b; return true;
    case Sub: out = a - b; return true;
    case Mult: out = a * b; return true;
    case Div: out = a / (b == 0.0 ? 1.0 : b); return true;
    default: return false;
  }
}

// Neg and BNot.
constexpr int32_t negateInt(int32_t a) { return int32_t(0u - uint32_t(a)); }
constexpr uint16_t negateChar(uint16_t a) { return uint16_t(0u - a); }
constexpr double negateFloat(double a) { return 0.0 - a; }
constexpr int32_t complementInt(int32_t a) { return ~a; }
constexpr uint16_t complementChar(uint16_t a) { return uint16_t(~a); }

}  // namespace vantic::rules
