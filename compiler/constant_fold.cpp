#include "compiler/constant_fold.h"

#include <limits>

namespace vantic::compiler {
namespace {

bool foldInt(Opcode op, int32_t a, int32_t b, int32_t& out) {
  uint32_t ua = uint32_t(a), ub = uint32_t(b);
  switch (op) {
    case Add: out = int32_t(ua + ub); return true;
    case Sub: out = int32_t(ua - ub); return true;
    case Mult: out = int32_t(ua * ub); return true;
    case Div:
    case Mod:
      if (b == 0) b = 1;  // the machine divides by 1 instead of 0
      if (a == std::numeric_limits<int32_t>::min() && b == -1) return false;
      out = op == Div ? a / b : a % b;
      return true;
    case BAnd: out = int32_t(ua & ub); return true;
    case BOr: out = int32_t(ua | ub); return true;
    case Xor: out = int32_t(ua ^ ub); return true;
    case SL: out = int32_t(ua << (ub & 31)); return true;
    case SR: out = a >> (ub & 31); return true;
    default: return false;
  }
}

bool foldChar(Opcode op, uint32_t a, uint32_t b, uint16_t& out) {
  switch (op) {
    case Add: out = uint16_t(a + b); return true;
    case Sub: out = uint16_t(a - b); return true;
    case Mult: out = uint16_t(a * b); return true;
    case Div: out = uint16_t(a / (b ? b : 1)); return true;
    case Mod: out = uint16_t(a % (b ? b : 1)); return true;
    case BAnd: out = uint16_t(a & b); return true;
    case BOr: out = uint16_t(a | b); return true;
    case Xor: out = uint16_t(a ^ b); return true;
    case SL: out = uint16_t((a << (b & 31)) & 0xFFFF); return true;
    case SR: out = uint16_t(a >> (b & 31)); return true;
    default: return false;
  }
}

bool foldFloat(Opcode op, double a, double b, double& out) {
  switch (op) {
    case Add: out = a + b; return true;
    case Sub: out = a - b; return true;
    case Mult: out = a * b; return true;
    case Div: out = a / (b == 0.0 ? 1.0 : b); return true;
    default: return false;  // Mod and the bit operations warn
  }
}

bool isComparison(Opcode op) { return op >= Eq && op <= GTE; }

}  // namespace

bool constantTruth(const Value& v) {
  Value copy = v;
  toBool(copy);
  return copy.asInt() != 0;
}

bool foldBinary(Opcode op, const Value& left, const Value& right, Value& out) {
  Value a = left, b = right;
  promotePair(a, b);
  if (isComparison(op)) {
    int t = compareValues(a, b);
    bool r = false;
    switch (op) {
      case Eq: r = t == 0; break;
      case NEq: r = t != 0; break;
      case LT: r = t == -1; break;
      case LTE: r = t <= 0; break;
      case GT: r = t == 1; break;
      case GTE: r = t >= 0; break;
      default: break;
    }
    out = Value::ofInt(r ? 1 : 0);
    return true;
  }
  switch (a.type()) {
    case vtInt: {
      int32_t r;
      if (!foldInt(op, a.asInt(), b.asInt(), r)) return false;
      out = Value::ofInt(r);
      return true;
    }
    case vtChar: {
      uint16_t r;
      if (!foldChar(op, a.asChar(), b.asChar(), r)) return false;
      out = Value::ofChar(r);
      return true;
    }
    case vtFloat: {
      double r;
      if (!foldFloat(op, a.asFloat(), b.asFloat(), r)) return false;
      out = Value::ofFloat(r);
      return true;
    }
    case vtString: {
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
        case vtInt: out = Value::ofInt(int32_t(0u - uint32_t(a.asInt()))); return true;
        case vtChar: out = Value::ofChar(uint16_t(0u - a.asChar())); return true;
        case vtFloat: out = Value::ofFloat(0.0 - a.asFloat()); return true;
        default: return false;
      }
    case BNot:
      switch (a.type()) {
        case vtInt: out = Value::ofInt(~a.asInt()); return true;
        case vtChar: out = Value::ofChar(uint16_t(~a.asChar())); return true;
        default: return false;
      }
    default:
      return false;
  }
}

}  // namespace vantic::compiler
