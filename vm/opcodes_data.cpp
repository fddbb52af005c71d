// Constants, conversions, memory access, arithmetic, comparison, logic and
// bit operations. Each handler advances ip, works on the top of the stack and
// leaves its result in place of the left operand. "Attempt to ..." messages
// are warnings: the operation is skipped and the run goes on.
#include <cstdint>
#include <limits>

#include "vm/opcode_handlers.h"

namespace vantic::opcodes {
namespace {

uint32_t addressOf(const Value& v) { return static_cast<uint32_t>(v.asInt()); }

// Pops the right operand and promotes the pair; false when the stack is short.
bool takePair(Machine& m, Value& right) {
  if (!has(m, 2)) return false;
  auto& stack = m.stack();
  right = std::move(stack.back());
  stack.pop_back();
  promotePair(stack.back(), right);
  return true;
}

bool convertTop(Machine& m, ValueType type) {
  ++m.ip;
  if (!has(m, 1)) return false;
  convertTo(m.stack().back(), type);
  return true;
}

// Adds delta (+1 or -1) to a value of the language's number types.
void step(Machine& m, Value& v, int delta) {
  switch (v.type()) {
    case vtInt: v.setInt(static_cast<int32_t>(static_cast<uint32_t>(v.asInt()) + uint32_t(delta))); break;
    case vtChar: v.setChar(static_cast<uint16_t>(v.asChar() + delta)); break;
    case vtFloat: v.setFloat(v.asFloat() + delta); break;
    case vtString:
      m.runtimeMessage(delta > 0 ? u"Attempt to increment string" : u"Attempt to decrement string");
      break;
    default: break;
  }
}

// IncA / DecA (the top becomes the new value) and IncB / DecB (the top keeps
// the old value; the new one is left in the result value).
bool stepAt(Machine& m, int delta, bool after) {
  ++m.ip;
  if (!has(m, 1)) return false;
  Value& top = m.stack().back();
  Value* cell = m.cellAt(addressOf(top));
  if (!cell) return false;
  Value old = *cell;
  Value updated = old;
  step(m, updated, delta);
  *cell = updated;
  if (after) {
    m.result = updated;
    top = std::move(old);
  } else {
    top = std::move(updated);
  }
  return true;
}

enum class Arith { Add, Sub, Mult, Div, Mod };

constexpr const char16_t* kStringArithMessages[] = {
    nullptr, u"Attempt to subtract string", u"Attempt to multiply string", u"Attempt to divide string",
    u"Attempt to divide string"};

bool intArith(Arith op, int32_t a, int32_t b, int32_t& out) {
  uint32_t ua = uint32_t(a), ub = uint32_t(b);
  switch (op) {
    case Arith::Add: out = int32_t(ua + ub); return true;
    case Arith::Sub: out = int32_t(ua - ub); return true;
    case Arith::Mult: out = int32_t(ua * ub); return true;
    case Arith::Div:
    case Arith::Mod:
      if (b == 0) b = 1;
      if (a == std::numeric_limits<int32_t>::min() && b == -1) return false;
      out = op == Arith::Div ? a / b : a % b;
      return true;
  }
  return true;
}

uint16_t charArith(Arith op, uint16_t a, uint16_t b) {
  switch (op) {
    case Arith::Add: return uint16_t(a + b);
    case Arith::Sub: return uint16_t(a - b);
    case Arith::Mult: return uint16_t(uint32_t(a) * b);
    case Arith::Div: return uint16_t(a / (b ? b : 1));
    case Arith::Mod: return uint16_t(a % (b ? b : 1));
  }
  return a;
}

bool concatenate(Machine& m, Value& a, const Value& b) {
  if (a.textView().empty()) {
    a = b;  // takes the right operand's text, shared
    return true;
  }
  if (b.textView().empty()) return true;
  RefString text = a.asString();
  a.setNone();  // drop a's own reference so the append can reuse the text in place
  if (!text.append(b.asString())) {
    a.setString(text);
    m.runtimeMessage(u"Out of Memory !!!");
    return false;
  }
  a.setString(text);
  return true;
}

bool arithmetic(Machine& m, Arith op) {
  ++m.ip;
  Value b;
  if (!takePair(m, b)) return false;
  Value& a = m.stack().back();
  switch (a.type()) {
    case vtInt: {
      int32_t r;
      if (!intArith(op, a.asInt(), b.asInt(), r)) return false;
      a.intRef() = r;
      return true;
    }
    case vtChar: a.setChar(charArith(op, a.asChar(), b.asChar())); return true;
    case vtFloat: {
      double x = a.asFloat(), y = b.asFloat();
      switch (op) {
        case Arith::Add: a.floatRef() = x + y; break;
        case Arith::Sub: a.floatRef() = x - y; break;
        case Arith::Mult: a.floatRef() = x * y; break;
        case Arith::Div: a.floatRef() = x / (y == 0.0 ? 1.0 : y); break;
        case Arith::Mod: m.runtimeMessage(u"Attempt to mod float"); break;
      }
      return true;
    }
    case vtString:
      if (op == Arith::Add) return concatenate(m, a, b);
      m.runtimeMessage(kStringArithMessages[int(op)]);
      return true;
    default:
      return true;
  }
}

bool compare(Machine& m, bool (*accept)(int)) {
  ++m.ip;
  Value b;
  if (!takePair(m, b)) return false;
  Value& a = m.stack().back();
  a.setInt(accept(compareValues(a, b)) ? 1 : 0);
  return true;
}

enum class Bits { And, Or, Xor, Shl, Shr };

struct BitMessages {
  const char16_t* onFloat;
  const char16_t* onString;
};

constexpr BitMessages kBitMessages[] = {
    {u"Attempt to&floats", u"Attempt to&strings"},
    {u"Attempt to|floats", u"Attempt to|strings"},
    {u"Attempt to^floats", u"Attempt to^strings"},
    {u"Attempt to<<floats", u"Attempt to<<strings"},
    {u"Attempt to>>floats", u"Attempt to>>strings"},
};

bool bitwise(Machine& m, Bits op) {
  ++m.ip;
  Value b;
  if (!takePair(m, b)) return false;
  Value& a = m.stack().back();
  switch (a.type()) {
    case vtInt: {
      uint32_t x = uint32_t(a.asInt()), y = uint32_t(b.asInt());
      int32_t r = 0;
      switch (op) {
        case Bits::And: r = int32_t(x & y); break;
        case Bits::Or: r = int32_t(x | y); break;
        case Bits::Xor: r = int32_t(x ^ y); break;
        case Bits::Shl: r = int32_t(x << (y & 31)); break;
        case Bits::Shr: r = a.asInt() >> (y & 31); break;
      }
      a.intRef() = r;
      return true;
    }
    case vtChar: {
      uint32_t x = a.asChar(), y = b.asChar();
      uint32_t r = 0;
      switch (op) {
        case Bits::And: r = x & y; break;
        case Bits::Or: r = x | y; break;
        case Bits::Xor: r = x ^ y; break;
        case Bits::Shl: r = (x << (y & 31)) & 0xFFFF; break;
        case Bits::Shr: r = x >> (y & 31); break;
      }
      a.setChar(uint16_t(r));
      return true;
    }
    case vtFloat: m.runtimeMessage(kBitMessages[int(op)].onFloat); return true;
    case vtString: m.runtimeMessage(kBitMessages[int(op)].onString); return true;
    default: return true;
  }
}

bool logic(Machine& m, bool isAnd) {
  ++m.ip;
  if (!has(m, 2)) return false;
  auto& stack = m.stack();
  Value b = std::move(stack.back());
  stack.pop_back();
  Value& a = stack.back();
  toBool(a);
  toBool(b);
  a.setInt(isAnd ? (a.asInt() && b.asInt()) : (a.asInt() || b.asInt()));
  return true;
}

}  // namespace

bool opCInt(Machine& m) {
  ++m.ip;
  m.stack().push_back(Value::ofInt(m.operandInt));
  return true;
}

bool opCChar(Machine& m) {
  ++m.ip;
  m.stack().push_back(Value::ofChar(uint16_t(m.operandInt)));
  return true;
}

bool opCFloat(Machine& m) {
  ++m.ip;
  m.stack().push_back(Value::ofFloat(m.operandFloat));
  return true;
}

bool opCString(Machine& m) {
  ++m.ip;
  RefString text;
  if (!m.stringConstant(m.operandInt, text)) {
    m.runtimeMessage(u"missing string resource");
    return false;
  }
  m.stack().push_back(Value::ofString(text));
  return true;
}

bool opToInt(Machine& m) { return convertTop(m, vtInt); }
bool opToChar(Machine& m) { return convertTop(m, vtChar); }
bool opToFloat(Machine& m) { return convertTop(m, vtFloat); }
bool opToString(Machine& m) { return convertTop(m, vtString); }

bool opLoad(Machine& m) {
  ++m.ip;
  if (!has(m, 1)) return false;
  Value& top = m.stack().back();
  Value* cell = m.cellAt(addressOf(top));
  if (!cell) return false;
  top = *cell;
  return true;
}

bool opSave(Machine& m) {
  ++m.ip;
  if (!has(m, 2)) return false;
  auto& stack = m.stack();
  Value v = std::move(stack.back());
  stack.pop_back();
  Value* cell = m.cellAt(addressOf(stack.back()));
  if (!cell) return false;
  convertTo(v, cell->type());
  *cell = v;
  m.result = v;
  stack.back() = std::move(v);
  return true;
}

bool opIncA(Machine& m) { return stepAt(m, +1, false); }
bool opDecA(Machine& m) { return stepAt(m, -1, false); }
bool opIncB(Machine& m) { return stepAt(m, +1, true); }
bool opDecB(Machine& m) { return stepAt(m, -1, true); }

bool opAdd(Machine& m) { return arithmetic(m, Arith::Add); }
bool opSub(Machine& m) { return arithmetic(m, Arith::Sub); }
bool opMult(Machine& m) { return arithmetic(m, Arith::Mult); }
bool opDiv(Machine& m) { return arithmetic(m, Arith::Div); }
bool opMod(Machine& m) { return arithmetic(m, Arith::Mod); }

bool opNeg(Machine& m) {
  ++m.ip;
  if (!has(m, 1)) return false;
  Value& a = m.stack().back();
  switch (a.type()) {
    case vtInt: a.intRef() = int32_t(0u - uint32_t(a.asInt())); break;
    case vtChar: a.setChar(uint16_t(0u - a.asChar())); break;
    case vtFloat: a.floatRef() = 0.0 - a.asFloat(); break;
    case vtString: m.runtimeMessage(u"Attempt to negate string"); break;
    default: break;
  }
  return true;
}

bool opNot(Machine& m) {
  ++m.ip;
  if (!has(m, 1)) return false;
  Value& a = m.stack().back();
  toBool(a);
  a.setInt(a.asInt() == 0 ? 1 : 0);
  return true;
}

bool opAnd(Machine& m) { return logic(m, true); }
bool opOr(Machine& m) { return logic(m, false); }

bool opEq(Machine& m) { return compare(m, [](int t) { return t == 0; }); }
bool opNEq(Machine& m) { return compare(m, [](int t) { return t != 0; }); }
bool opLT(Machine& m) { return compare(m, [](int t) { return t == -1; }); }
bool opLTE(Machine& m) { return compare(m, [](int t) { return t == -1 || t == 0; }); }
bool opGT(Machine& m) { return compare(m, [](int t) { return t == 1; }); }
bool opGTE(Machine& m) { return compare(m, [](int t) { return t == 0 || t == 1; }); }

bool opBAnd(Machine& m) { return bitwise(m, Bits::And); }
bool opBOr(Machine& m) { return bitwise(m, Bits::Or); }
bool opXor(Machine& m) { return bitwise(m, Bits::Xor); }
bool opSL(Machine& m) { return bitwise(m, Bits::Shl); }
bool opSR(Machine& m) { return bitwise(m, Bits::Shr); }

bool opBNot(Machine& m) {
  ++m.ip;
  if (!has(m, 1)) return false;
  Value& a = m.stack().back();
  switch (a.type()) {
    case vtInt: a.intRef() = ~a.asInt(); break;
    case vtChar: a.setChar(uint16_t(~a.asChar())); break;
    case vtFloat: m.runtimeMessage(u"Attempt to ~ float"); break;
    case vtString: m.runtimeMessage(u"Attempt to ~ string"); break;
    default: break;
  }
  return true;
}

}  // namespace vantic::opcodes
