/*
 * Evaluates unary and binary operations on constant values at compile time through the machine's
 * own number rules, so a folded result is the value the opcode computes. Each function returns
 * false instead of a value whenever the rules decline an operation, and the caller then keeps the
 * run-time instruction.
 */
#include "compiler/constant_fold.h"

#include "vm/number_rules.h"

namespace vantic::compiler {

bool constantTruth(const Value& v) {
  // toBool converts in place, so working on a copy leaves the caller's constant untouched; any
  // nonzero int that results counts as true.
  Value copy = v;
  toBool(copy);
  return copy.asInt() != 0;
}

bool foldBinary(Opcode op, const Value& left, const Value& right, Value& out) {
  Value a = left, b = right;
  // Both operands are promoted before anything else, and the switch below dispatches on the left
  // operand's type after that promotion.
  promotePair(a, b);
  if (rules::isComparison(op)) {
    // A comparison of any operand type folds to the int 1 or 0.
    out = Value::ofInt(rules::comparisonHolds(op, compareValues(a, b)) ? 1 : 0);
    return true;
  }
  switch (a.type()) {
    case vtInt: {
      int32_t r;
      if (!rules::intBinary(op, a.asInt(), b.asInt(), r)) return false;
      out = Value::ofInt(r);
      return true;
    }
    case vtChar: {
      uint16_t r;
      if (!rules::charBinary(op, a.asChar(), b.asChar(), r)) return false;
      out = Value::ofChar(r);
      return true;
    }
    case vtFloat: {
      double r;
      if (!rules::floatBinary(op, a.asFloat(), b.asFloat(), r)) return false;
      out = Value::ofFloat(r);
      return true;
    }
    case vtString: {
      // Add is the only string operation that folds, and it folds as concatenation.
      if (op != Add) return false;
      std::u16string text(a.textView());
      text += b.textView();
      out = Value::ofString(text);
      return true;
    }
    default:
      return false;
  }
}

bool foldUnary(Opcode op, const Value& a, Value& out) {
  switch (op) {
    case Not:
      out = Value::ofInt(constantTruth(a) ? 0 : 1);
      return true;
    case Neg:
      switch (a.type()) {
        case vtInt: out = Value::ofInt(rules::negateInt(a.asInt())); return true;
        case vtChar: out = Value::ofChar(rules::negateChar(a.asChar())); return true;
        case vtFloat: out = Value::ofFloat(rules::negateFloat(a.asFloat())); return true;
        default: return false;
      }
    case BNot:
      switch (a.type()) {
        case vtInt: out = Value::ofInt(rules::complementInt(a.asInt())); return true;
        case vtChar: out = Value::ofChar(rules::complementChar(a.asChar())); return true;
        default: return false;
      }
    default:
      return false;
  }
}

}  // namespace vantic::compiler
