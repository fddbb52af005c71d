// Constants, conversions, memory access, arithmetic, comparison, logic and
// bit operations. Each handler advances ip, works on the top of the stack and
// leaves its result in place of the left operand. "Attempt to ..." messages
// are warnings: the operation is skipped and the run goes on.
#include <cstdint>

#include "vm/number_rules.h"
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

// The warning an arithmetic opcode gives on strings (Add concatenates).
const char16_t* stringArithMessage(Opcode op) {
  switch (op) {
    case Sub: return u"Attempt to subtract string";
    case Mult: return u"Attempt to multiply string";
    default: return u"Attempt to divide string";  // Div, Mod
  }
}

// `s = s + t` and `s += t` leave [address of s, copy of s] under the right
// operand and store the sum right after the addition. When the variable is
// all that holds the text besides that copy, it lets go of it first, so that
// the text grows in place: a loop of appends stays linear. The result
// register may hold the text too (from the last Save). Both are overwritten
// by the Save that follows, so no one sees them empty.
void releaseSavedOperand(Machine& m, const Value& a) {
  auto& stack = m.stack();
  StringRep* rep = a.stringRep();
  if (!rep || m.opcodeAt(m.ip) != Save || stack.size() < 2) return;
  const Value& address = stack[stack.size() - 2];
  if (address.type() != vtInt) return;
  Value* cell = m.cellAt(uint32_t(address.asInt()));
  if (!cell || cell->stringRep() != rep) return;
  bool inResult = m.result.stringRep() == rep;
  if (rep->refs != (inResult ? 3 : 2)) return;
  cell->setString(RefString());
  if (inResult) m.result.setString(RefString());
}

bool concatenate(Machine& m, Value& a, const Value& b) {
  if (a.textView().empty()) {
    a = b;  // takes the right operand's text, shared
    return true;
  }
  if (b.textView().empty()) return true;
  releaseSavedOperand(m, a);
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

bool arithmetic(Machine& m, Opcode op) {
  ++m.ip;
  Value b;
  if (!takePair(m, b)) return false;
  Value& a = m.stack().back();
  switch (a.type()) {
    case vtInt: return rules::intBinary(op, a.asInt(), b.asInt(), a.intRef());
    case vtChar: {
      uint16_t r = 0;
      rules::charBinary(op, a.asChar(), b.asChar(), r);
      a.setChar(r);
      return true;
    }
    case vtFloat:
      if (!rules::floatBinary(op, a.asFloat(), b.asFloat(), a.floatRef())) m.runtimeMessage(u"Attempt to mod float");
      return true;
    case vtString:
      if (op == Add) return concatenate(m, a, b);
      m.runtimeMessage(stringArithMessage(op));
      return true;
    default:
      return true;
  }
}

bool compare(Machine& m, Opcode op) {
  ++m.ip;
  Value b;
  if (!takePair(m, b)) return false;
  Value& a = m.stack().back();
  a.setInt(rules::comparisonHolds(op, compareValues(a, b)) ? 1 : 0);
  return true;
}

struct BitMessages {
  Opcode op;
  const char16_t* onFloat;
  const char16_t* onString;
};

constexpr BitMessages kBitMessages[] = {
    {BAnd, u"Attempt to&floats", u"Attempt to&strings"},
    {BOr, u"Attempt to|floats", u"Attempt to|strings"},
    {Xor, u"Attempt to^floats", u"Attempt to^strings"},
    {SL, u"Attempt to<<floats", u"Attempt to<<strings"},
    {SR, u"Attempt to>>floats", u"Attempt to>>strings"},
};

const BitMessages& bitMessages(Opcode op) {
  for (const BitMessages& messages : kBitMessages) {
    if (messages.op == op) return messages;
  }
  return kBitMessages[0];
}

bool bitwise(Machine& m, Opcode op) {
  ++m.ip;
  Value b;
  if (!takePair(m, b)) return false;
  Value& a = m.stack().back();
  switch (a.type()) {
    case vtInt: rules::intBinary(op, a.asInt(), b.asInt(), a.intRef()); return true;
    case vtChar: {
      uint16_t r = 0;
      rules::charBinary(op, a.asChar(), b.asChar(), r);
      a.setChar(r);
      return true;
    }
    case vtFloat: m.runtimeMessage(bitMessages(op).onFloat); return true;
    case vtString: m.runtimeMessage(bitMessages(op).onString); return true;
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

bool opAdd(Machine& m) { return arithmetic(m, Add); }
bool opSub(Machine& m) { return arithmetic(m, Sub); }
bool opMult(Machine& m) { return arithmetic(m, Mult); }
bool opDiv(Machine& m) { return arithmetic(m, Div); }
bool opMod(Machine& m) { return arithmetic(m, Mod); }

bool opNeg(Machine& m) {
  ++m.ip;
  if (!has(m, 1)) return false;
  Value& a = m.stack().back();
  switch (a.type()) {
    case vtInt: a.intRef() = rules::negateInt(a.asInt()); break;
    case vtChar: a.setChar(rules::negateChar(a.asChar())); break;
    case vtFloat: a.floatRef() = rules::negateFloat(a.asFloat()); break;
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

bool opEq(Machine& m) { return compare(m, Eq); }
bool opNEq(Machine& m) { return compare(m, NEq); }
bool opLT(Machine& m) { return compare(m, LT); }
bool opLTE(Machine& m) { return compare(m, LTE); }
bool opGT(Machine& m) { return compare(m, GT); }
bool opGTE(Machine& m) { return compare(m, GTE); }

bool opBAnd(Machine& m) { return bitwise(m, BAnd); }
bool opBOr(Machine& m) { return bitwise(m, BOr); }
bool opXor(Machine& m) { return bitwise(m, Xor); }
bool opSL(Machine& m) { return bitwise(m, SL); }
bool opSR(Machine& m) { return bitwise(m, SR); }

bool opBNot(Machine& m) {
  ++m.ip;
  if (!has(m, 1)) return false;
  Value& a = m.stack().back();
  switch (a.type()) {
    case vtInt: a.intRef() = rules::complementInt(a.asInt()); break;
    case vtChar: a.setChar(rules::complementChar(a.asChar())); break;
    case vtFloat: m.runtimeMessage(u"Attempt to ~ float"); break;
    case vtString: m.runtimeMessage(u"Attempt to ~ string"); break;
    default: break;
  }
  return true;
}

}  // namespace vantic::opcodes
