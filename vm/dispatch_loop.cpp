// The dispatch loop.
//
// Threaded dispatch: each instruction jumps straight to the code for its
// opcode. The common cases of the hot opcodes (integer and float arithmetic,
// comparisons, loads and stores of numbers, jumps, calls and returns) are
// handled right here, with the instruction pointer and the stack top kept in
// registers; every other case, and every case that may warn or fail, goes to
// the opcode's handler in the handler table, which is the one definition of
// what the opcode does. A fast path therefore only ever takes a case whose
// result is plain, and leaves the rest to the handler.
//
// The code array carries one extra instruction past the end whose code has
// no handler, so running off the end needs no check per instruction; jumps
// check their targets instead.
#include <climits>
#include <cstdio>
#include <iterator>
#include <new>

#include "vm/instruction_fusion.h"
#include "vm/machine.h"
#include "vm/number_rules.h"
#include "vm/opcode_handlers.h"

namespace vantic {
namespace {

constexpr uint8_t kEndOfCode = kOpcodeCount;  // the first undefined code
constexpr uint16_t kHandlerOnly = kFusedEnd;  // exec code: run the handler, no fast path

bool bothInt(const Value& a, const Value& b) { return a.type() == vtInt && b.type() == vtInt; }

// Two numbers of which at least one is a float, both as floats (an integer
// meeting a float is promoted); false for any other pair.
[[gnu::always_inline]] inline bool floatPair(const Value& a, const Value& b, double& x, double& y) {
  ValueType ta = a.type(), tb = b.type();
  if (ta == vtFloat && tb == vtFloat) {
    x = a.asFloat();
    y = b.asFloat();
  } else if (ta == vtFloat && tb == vtInt) {
    x = a.asFloat();
    y = double(b.asInt());
  } else if (ta == vtInt && tb == vtFloat) {
    x = double(a.asInt());
    y = b.asFloat();
  } else {
    return false;
  }
  return true;
}

using rules::compareFloats;
using rules::compareInts;
using rules::comparisonHolds;
using rules::intBinary;
using rules::isComparison;

// The result of a fused operation. Plain numbers only, so that nothing with
// a destructor is alive where a fused code falls back to its first
// instruction.
struct Number {
  bool isFloat;
  int32_t i;
  double d;
};

// Each operation below is made for one opcode, known when the code is
// compiled, so it carries no choice of operation. Each gives false for
// anything but the plain case: operands that are no numbers, an overflowing
// division, an operation the type does not have (the handler warns).

template <int op>
[[gnu::always_inline]] inline bool floatOperation(double x, double y, Number& r) {
  if constexpr (isComparison(op)) {
    r.isFloat = false;
    r.i = comparisonHolds(op, compareFloats(x, y)) ? 1 : 0;
    return true;
  } else {
    r.isFloat = true;
    return rules::floatBinary(op, x, y, r.d);
  }
}

// a op b: two integers by the integer rule; two floats, or an integer
// meeting a float, by the float rule.
template <int op>
[[gnu::always_inline]] inline bool operation(const Value& a, const Value& b, Number& r) {
  if (bothInt(a, b)) {
    r.isFloat = false;
    return intBinary(op, a.asInt(), b.asInt(), r.i);
  }
  double x, y;
  return floatPair(a, b, x, y) && floatOperation<op>(x, y, r);
}

// a op k for an integer constant k (a float meeting it makes it a float).
template <int op>
[[gnu::always_inline]] inline bool operationWithInt(const Value& a, int32_t k, Number& r) {
  if (a.type() == vtInt) {
    r.isFloat = false;
    return intBinary(op, a.asInt(), k, r.i);
  }
  return a.type() == vtFloat && floatOperation<op>(a.asFloat(), double(k), r);
}

// a op k for a float constant k.
template <int op>
[[gnu::always_inline]] inline bool operationWithFloat(const Value& a, double k, Number& r) {
  if (a.type() == vtFloat) return floatOperation<op>(a.asFloat(), k, r);
  return a.type() == vtInt && floatOperation<op>(double(a.asInt()), k, r);
}

// Replaces a number on the stack by a result.
[[gnu::always_inline]] inline void store(Value& v, const Number& r) {
  if (r.isFloat) v.setFloat(r.d);
  else v.setInt(r.i);
}
// Save's plain case for a number: the cell holds a number of its type.
[[gnu::always_inline]] inline bool saveNumber(Value& cell, const Number& r) {
  if (r.isFloat) {
    if (cell.type() != vtFloat) return false;
    cell.floatRef() = r.d;
  } else {
    if (cell.type() != vtInt) return false;
    cell.intRef() = r.i;
  }
  return true;
}
[[gnu::always_inline]] inline Value valueOf(const Number& r) {
  return r.isFloat ? Value::ofFloat(r.d) : Value::ofInt(r.i);
}

}  // namespace

void Machine::installCode(std::vector<Instruction> code) {
  code_ = std::move(code);
  codeCount_ = uint32_t(code_.size());
  code_.push_back(Instruction::make(Opcode(kEndOfCode)));
  switch (dispatch) {
    case Dispatch::Fused:
      fuseInstructions(code_);
      break;
    case Dispatch::Plain:
      for (Instruction& in : code_) in.exec = in.opcode;
      break;
    case Dispatch::HandlersOnly:
      for (Instruction& in : code_) in.exec = in.opcode < kOpcodeCount ? kHandlerOnly : in.opcode;
      break;
  }
}

bool Machine::runLoop() {
  halt = false;
  if (codeCount_ == 0) return false;
  ValueStack& stack = this->stack();
  const Instruction* const code = code_.data();
  const uint32_t count = codeCount_;

  // Registers: the instruction pointer and the stack, written back to the
  // Machine before a handler runs and read again after it. The instruction
  // in hand is kept as a pointer; its number is PC().
  const Instruction* in = code + ip;
  Value* base = stack.rawBase();
  Value* sp = stack.rawTop();
  Value* limit = stack.rawLimit();

  // The code for each exec code: the opcodes in code order, the two
  // undefined codes (running off the end), the fused sequences, and the
  // marker that runs an opcode's handler alone.
#define VANTIC_OPCODE_LABEL(name, operand, handler, label) &&label,
#define VANTIC_FUSED_LABEL(name) &&fuse_##name,
#define VANTIC_OPERATION_LABEL(family, op) &&fuse_##family##_##op,
#define VANTIC_FAMILY_LABELS(family, operations) operations(VANTIC_OPERATION_LABEL, family)
#define VANTIC_BRANCH_LABEL(family, op, jump) &&fuse_##family##_##op##_##jump,
#define VANTIC_BRANCH_FAMILY_LABELS(family) VANTIC_FUSED_BRANCHES(VANTIC_BRANCH_LABEL, family)
  static const void* const kLabels[] = {
      VANTIC_OPCODES(VANTIC_OPCODE_LABEL)                       // 0 to kOpcodeCount - 1
      &&off_end, &&off_end,                                     // up to kFusedFirst
      VANTIC_FUSED_SEQUENCES(VANTIC_FUSED_LABEL)                //
      VANTIC_FUSED_OPERATION_FAMILIES(VANTIC_FAMILY_LABELS)     //
      VANTIC_FUSED_BRANCH_FAMILIES(VANTIC_BRANCH_FAMILY_LABELS)  //
      &&generic,                                                // kHandlerOnly
  };
#undef VANTIC_OPCODE_LABEL
#undef VANTIC_FUSED_LABEL
#undef VANTIC_OPERATION_LABEL
#undef VANTIC_FAMILY_LABELS
#undef VANTIC_BRANCH_LABEL
#undef VANTIC_BRANCH_FAMILY_LABELS
  static_assert(kOpcodeNameCount == kFusedFirst && std::size(kLabels) == kFusedEnd + 1,
                "one label for every exec code");
  // The plain code of an opcode, for a fused sequence that must run its
  // first instruction alone.
#define PLAIN() goto* kLabels[in->opcode]

#define PC() uint32_t(in - code)
#define SYNC_OUT()          \
  do {                      \
    ip = PC();              \
    stack.setRawTop(sp);    \
  } while (0)
#define SYNC_IN()                \
  do {                           \
    in = code + ip;              \
    base = stack.rawBase();      \
    sp = stack.rawTop();         \
    limit = stack.rawLimit();    \
  } while (0)
// The halt flag is read where a program can go on for long: at backward
// jumps, at calls and after every instruction that runs its handler (which
// includes every built-in call). Straight-line code between those points
// ends within a bounded number of instructions, so a program still stops
// after the instruction in progress as far as anything can tell: the flag
// is set by another thread at no particular instruction, or by a handler
// (Halt, a return to instruction 0, a built-in), after which it is read.
#define HALTED() halt.load(std::memory_order_relaxed)
#define DISPATCH() goto* kLabels[in->exec]
#define NEXT()  \
  do {          \
    ++in;       \
    DISPATCH(); \
  } while (0)
// Leaving the code for instruction `to` (past its end).
#define OFF_END_AT(to)       \
  do {                       \
    ip = (to);               \
    stack.setRawTop(sp);     \
    goto off_end_at_ip;      \
  } while (0)
#define JUMP(target)                     \
  do {                                   \
    uint32_t to = (target);              \
    if (to > count) OFF_END_AT(to);      \
    bool backward = to <= PC();          \
    in = code + to;                      \
    if (backward && HALTED()) goto done; \
    DISPATCH();                          \
  } while (0)
// A call: the flag is read before the callee runs.
#define CALL_TO(target)                \
  do {                                 \
    uint32_t to = (target);            \
    if (to > count) OFF_END_AT(to);    \
    in = code + to;                    \
    if (HALTED()) goto done;           \
    DISPATCH();                        \
  } while (0)
// Room for one more value on the stack.
#define ROOM()                  \
  do {                          \
    if (sp == limit) {          \
      SYNC_OUT();               \
      stack.growForPush();      \
      SYNC_IN();                \
    }                           \
  } while (0)
#define HEIGHT() size_t(sp - base)
#define POP() (--sp)->~Value()
// The Value an address names; stack slots are resolved against the
// register copy of the top, everything else by the cell memory.
#define CELL(address) cellIn(base, sp, uint32_t(address))

  auto cellIn = [this](Value* stackBase, Value* stackTop, uint32_t address) -> Value* {
    if (address >= kStackAddressBase) {
      uint32_t slot = address - kStackAddressBase;
      return slot < uint32_t(stackTop - stackBase) ? stackBase + slot : nullptr;
    }
    return cellAt(address);
  };

  if (HALTED()) goto done;
  DISPATCH();

generic:
  SYNC_OUT();
  operandInt = in->operand.i;
  operandFloat = in->operand.d;
  if (!kOpcodeHandlers[in->opcode](*this)) goto failed;
  if (ip > count) goto off_end_at_ip;
  SYNC_IN();
  if (HALTED()) goto done;
  DISPATCH();

op_CInt:
  ROOM();
  new (sp++) Value(Value::ofInt(in->operand.i));
  NEXT();
op_CChar:
  ROOM();
  new (sp++) Value(Value::ofChar(uint16_t(in->operand.i)));
  NEXT();
op_CFloat:
  ROOM();
  new (sp++) Value(Value::ofFloat(in->operand.d));
  NEXT();
op_CString: {
  // The constant's text, shared.
  if (in->operand.i < 0 || size_t(in->operand.i) >= strings_.size()) goto generic;
  ROOM();
  new (sp) Value();
  sp->setString(strings_[size_t(in->operand.i)]);
  ++sp;
  NEXT();
}

op_Load: {
  if (sp == base) goto generic;
  Value& top = sp[-1];
  if (top.isString()) goto generic;
  Value* cell = CELL(top.asInt());
  if (!cell) goto generic;
  top = *cell;
  NEXT();
}
op_Save: {
  if (HEIGHT() < 2) goto generic;
  Value& v = sp[-1];
  Value& x = sp[-2];
  if (x.isString()) goto generic;
  Value* cell = CELL(x.asInt());
  if (!cell || cell == &v || cell->type() != v.type()) goto generic;
  *cell = v;
  result = v;
  x = std::move(v);
  POP();
  NEXT();
}

#define STEP_AT(delta, after)                                      \
  {                                                                \
    if (sp == base || sp[-1].isString()) goto generic;             \
    Value& top = sp[-1];                                           \
    Value* cell = CELL(top.asInt());                               \
    if (!cell || cell->type() != vtInt) goto generic;              \
    int32_t old = cell->asInt();                                   \
    int32_t updated = int32_t(uint32_t(old) + uint32_t(delta));    \
    cell->intRef() = updated;                                      \
    if (after) {                                                   \
      result.setInt(updated);                                      \
      top.setInt(old);                                             \
    } else {                                                       \
      top.setInt(updated);                                         \
    }                                                              \
    NEXT();                                                        \
  }
op_IncA:
  STEP_AT(1, false)
op_DecA:
  STEP_AT(-1, false)
op_IncB:
  STEP_AT(1, true)
op_DecB:
  STEP_AT(-1, true)
#undef STEP_AT

// Integers by the integer rule (Div fails on the one overflowing case),
// floats and an integer meeting a float by the float rule.
#define ARITH(op)                                                          \
  {                                                                        \
    if (HEIGHT() < 2) goto generic;                                        \
    Value& a = sp[-2];                                                     \
    Value& b = sp[-1];                                                     \
    if (bothInt(a, b)) {                                                   \
      if (!intBinary(op, a.asInt(), b.asInt(), a.intRef())) goto generic; \
    } else {                                                               \
      double x, y, r;                                                      \
      if (!floatPair(a, b, x, y)) goto generic;                            \
      rules::floatBinary(op, x, y, r);                                     \
      a.setFloat(r);                                                       \
    }                                                                      \
    --sp;                                                                  \
    NEXT();                                                                \
  }
op_Add:
  ARITH(Add)
op_Sub:
  ARITH(Sub)
op_Mult:
  ARITH(Mult)
op_Div:
  ARITH(Div)
#undef ARITH

#define COMPARE(op)                                                        \
  {                                                                        \
    if (HEIGHT() < 2) goto generic;                                        \
    Value& a = sp[-2];                                                     \
    Value& b = sp[-1];                                                     \
    int t;                                                                 \
    double x, y;                                                           \
    if (bothInt(a, b)) t = compareInts(a.asInt(), b.asInt());              \
    else if (floatPair(a, b, x, y)) t = compareFloats(x, y);               \
    else goto generic;                                                     \
    a.setInt(comparisonHolds(op, t) ? 1 : 0);                              \
    --sp;                                                                  \
    NEXT();                                                                \
  }
op_Eq:
  COMPARE(Eq)
op_NEq:
  COMPARE(NEq)
op_LT:
  COMPARE(LT)
op_LTE:
  COMPARE(LTE)
op_GT:
  COMPARE(GT)
op_GTE:
  COMPARE(GTE)
#undef COMPARE

op_Jmp: {
  uint32_t target = functionBases().back() + uint32_t(in->operand.i);
  if (target <= PC() && HEIGHT() > kMaxStackHeight) goto generic;
  JUMP(target);
}
op_JmpZ:
op_JmpNZ: {
  if (sp == base || sp[-1].type() != vtInt) goto generic;
  bool zero = sp[-1].asInt() == 0;
  if (zero != (in->opcode == JmpZ)) {
    --sp;
    NEXT();
  }
  uint32_t target = functionBases().back() + uint32_t(in->operand.i);
  if (target <= PC() && HEIGHT() > kMaxStackHeight) goto generic;
  --sp;
  JUMP(target);
}

op_Halt:
  ++in;
  halt = true;
  goto done;

op_Pop:
  if (sp == base) goto generic;
  POP();
  NEXT();
op_PopN: {
  int32_t n = in->operand.i;
  if (n < 0 || HEIGHT() < size_t(n)) goto generic;
  for (int32_t k = 0; k < n; ++k) POP();
  NEXT();
}

op_WordPFP:
  ROOM();
  new (sp++) Value(Value::ofInt(int32_t(kStackAddressBase + fp + uint32_t(in->operand.i))));
  NEXT();

op_DirectCall:
  if (HEIGHT() + 1 > kMaxStackHeight) goto generic;
  ROOM();
  new (sp++) Value(Value::ofAddr(int32_t(PC() + 1)));
  CALL_TO(uint32_t(in->operand.i));

op_DirectStackCall: {
  // [..., target] -> [..., return address]: a call through a function pointer.
  if (sp == base || sp[-1].type() != vtInt) goto generic;
  uint32_t target = uint32_t(sp[-1].asInt());
  if (target <= PC() && HEIGHT() > kMaxStackHeight) goto generic;
  sp[-1].setAddr(int32_t(PC() + 1));
  CALL_TO(target);
}

op_Link:
  if (HEIGHT() + 1 > kMaxStackHeight) goto generic;
  ROOM();
  functionBases().push_back(PC());
  new (sp++) Value(Value::ofStackIndex(int32_t(fp)));
  fp = uint32_t(HEIGHT()) - uint32_t(in->operand.i) - 2;
  NEXT();

op_UnLink:
  if (sp == base || sp[-1].type() != vtStackIndex) goto generic;
  fp = uint32_t(sp[-1].asInt());
  --sp;
  if (functionBases().size() > 1) functionBases().pop_back();
  NEXT();

op_SetRet:
  if (in->operand.i != 1 || sp == base) goto generic;
  returnValues.resize(1);
  returnValues[0] = std::move(sp[-1]);
  POP();
  NEXT();
op_SetRet0:
  returnValues.resize(1);
  returnValues[0].setInt(0);
  NEXT();

op_Ret: {
  int32_t n = in->operand.i;
  if (n < 0 || HEIGHT() < size_t(n) + 1 || sp[-1].type() != vtAddr) goto generic;
  if (HEIGHT() + returnValues.size() > kMaxStackHeight) goto generic;
  uint32_t target = uint32_t(sp[-1].asInt());
  --sp;
  for (int32_t k = 0; k < n; ++k) POP();
  for (const Value& v : returnValues) {
    ROOM();
    new (sp++) Value(v);
  }
  if (target == 0) {
    in = code;
    halt = true;
    goto done;
  }
  JUMP(target);
}

op_IntOp: {
  if (HEIGHT() < 2 || !bothInt(sp[-2], sp[-1])) goto generic;
  int32_t r;
  if (!intBinary(in->opcode, sp[-2].asInt(), sp[-1].asInt(), r)) goto generic;
  sp[-2].intRef() = r;
  --sp;
  NEXT();
}
op_Neg:
  if (sp == base) goto generic;
  if (sp[-1].type() == vtInt) sp[-1].intRef() = rules::negateInt(sp[-1].asInt());
  else if (sp[-1].type() == vtFloat) sp[-1].floatRef() = rules::negateFloat(sp[-1].asFloat());
  else goto generic;
  NEXT();
op_Not:
  if (sp == base || sp[-1].type() != vtInt) goto generic;
  sp[-1].intRef() = sp[-1].asInt() == 0 ? 1 : 0;
  NEXT();
op_ToInt:
  if (sp == base) goto generic;
  if (sp[-1].type() != vtInt) goto generic;
  NEXT();
op_ToFloat:
  if (sp == base) goto generic;
  if (sp[-1].type() == vtInt) sp[-1].setFloat(double(sp[-1].asInt()));
  else if (sp[-1].type() != vtFloat) goto generic;
  NEXT();
op_Swap:
  if (HEIGHT() < 2) goto generic;
  std::swap(sp[-1], sp[-2]);
  NEXT();

  // Fused sequences. Each reads the operands of the instructions it covers
  // from those instructions and falls back to its first instruction alone
  // (PLAIN) for anything but the plain case.
fuse_LoadLocal: {
  uint32_t slot = fp + uint32_t(in->operand.i);
  if (slot >= HEIGHT()) PLAIN();
  ROOM();
  Value* source = base + slot;
  new (sp++) Value(*source);
  in += 2;
  DISPATCH();
}
fuse_LoadGlobal: {
  ROOM();
  Value* cell = CELL(in->operand.i);
  if (!cell) PLAIN();
  new (sp++) Value(*cell);
  in += 2;
  DISPATCH();
}
fuse_LocalElement: {
  uint32_t slot = fp + uint32_t(in->operand.i);
  if (slot >= HEIGHT() || base[slot].type() != vtInt) PLAIN();
  ROOM();
  uint32_t address = uint32_t(base[slot].asInt()) + uint32_t(in[2].operand.i);
  Value* cell = CELL(address);
  if (!cell) PLAIN();
  new (sp++) Value(*cell);
  in += 5;
  DISPATCH();
}
fuse_LocalElementAddress: {
  uint32_t slot = fp + uint32_t(in->operand.i);
  if (slot >= HEIGHT() || base[slot].type() != vtInt) PLAIN();
  ROOM();
  uint32_t address = uint32_t(base[slot].asInt()) + uint32_t(in[2].operand.i);
  new (sp++) Value(Value::ofInt(int32_t(address)));
  in += 4;
  DISPATCH();
}
  // WordPFP n; IncA|IncB|DecA|DecB; Pop on an integer local n; leaves `in`
  // at the instruction after the Pop.
#define STEP_LOCAL()                                                              \
  do {                                                                            \
    uint32_t slot = fp + uint32_t(in->operand.i);                                 \
    if (slot >= HEIGHT() || base[slot].type() != vtInt) PLAIN();                  \
    uint8_t step = in[1].opcode;                                                  \
    int32_t delta = (step == IncA || step == IncB) ? 1 : -1;                      \
    int32_t updated = int32_t(uint32_t(base[slot].asInt()) + uint32_t(delta));    \
    base[slot].intRef() = updated;                                                \
    if (step == IncB || step == DecB) result.setInt(updated);                     \
    in += 3;                                                                      \
  } while (0)
fuse_StepLocal:
  STEP_LOCAL();
  DISPATCH();
fuse_SavePop: {
  if (HEIGHT() < 2) PLAIN();
  Value& v = sp[-1];
  Value& x = sp[-2];
  if (x.isString()) PLAIN();
  Value* cell = CELL(x.asInt());
  if (!cell || cell == &v || cell == &x || cell->type() != v.type()) PLAIN();
  *cell = v;
  result = std::move(v);  // leaves no text in v: x and v go without destructors
  sp -= 2;
  in += 2;
  DISPATCH();
}
fuse_LocalLocalElement: {
  // An element through a pointer and an index, both integer locals.
  uint32_t a = fp + uint32_t(in->operand.i), b = fp + uint32_t(in[2].operand.i);
  if (a >= HEIGHT() || b >= HEIGHT() || !bothInt(base[a], base[b])) PLAIN();
  ROOM();  // before the cell is found: growing the stack moves its slots
  uint32_t address = uint32_t(base[a].asInt()) + uint32_t(base[b].asInt());
  Value* cell = CELL(address);
  if (!cell) PLAIN();
  new (sp++) Value(*cell);
  in += 6;
  DISPATCH();
}
fuse_ConstSavePop: {
  // [x] with CInt k; Save; Pop: stores k at x when x holds an integer.
  if (sp == base || sp[-1].isString()) PLAIN();
  Value* cell = CELL(sp[-1].asInt());
  if (!cell || cell == &sp[-1] || cell->type() != vtInt) PLAIN();
  cell->intRef() = in->operand.i;
  result.setInt(in->operand.i);
  --sp;
  in += 3;
  DISPATCH();
}
fuse_AddressLoadLocal: {
  uint32_t slot = fp + uint32_t(in[1].operand.i);
  if (slot >= HEIGHT()) PLAIN();
  ROOM();
  new (sp++) Value(Value::ofInt(int32_t(kStackAddressBase + fp + uint32_t(in->operand.i))));
  ROOM();
  Value* source = base + slot;
  new (sp++) Value(*source);
  in += 3;
  DISPATCH();
}
fuse_LocalDeref: {
  // *p for an integer local p.
  uint32_t slot = fp + uint32_t(in->operand.i);
  if (slot >= HEIGHT() || base[slot].type() != vtInt) PLAIN();
  ROOM();  // before the cell is found: growing the stack moves its slots
  Value* cell = CELL(base[slot].asInt());
  if (!cell) PLAIN();
  new (sp++) Value(*cell);
  in += 3;
  DISPATCH();
}
fuse_ConstAddConstAdd:
  // Two offsets added to an integer: wrapping makes one sum of both.
  if (sp == base || sp[-1].type() != vtInt) PLAIN();
  sp[-1].intRef() = int32_t(uint32_t(sp[-1].asInt()) + uint32_t(in->operand.i) + uint32_t(in[2].operand.i));
  in += 4;
  DISPATCH();
fuse_ConstAddLoad: {
  // [..., p] CInt a; Add; Load: the cell at p + a for an integer p.
  if (sp == base || sp[-1].type() != vtInt) PLAIN();
  Value* cell = CELL(uint32_t(sp[-1].asInt()) + uint32_t(in->operand.i));
  if (!cell || cell == &sp[-1]) PLAIN();
  sp[-1] = *cell;
  in += 3;
  DISPATCH();
}
  // A return from a plain frame: [args..., addr, saved fp, the locals
  // `drop` takes, the value when the function gives one]. Made for each
  // way the compiler ends a function, so the code needs no choices:
  // SetRet 1 or SetRet0, then Pop, PopN k or nothing, then UnLink; Ret n.
#define RETURN_FROM_FRAME(hasValue, drop, retAt)                                                  \
  {                                                                                               \
    int32_t n = in[retAt].operand.i;                                                              \
    int32_t dropped = (drop);                                                                     \
    if (n < 0 || dropped < 0) PLAIN();                                                            \
    size_t above = size_t(hasValue) + size_t(dropped); /* over the saved fp */                    \
    if (HEIGHT() < above + size_t(n) + 2 || sp[-1 - ptrdiff_t(above)].type() != vtStackIndex ||   \
        sp[-2 - ptrdiff_t(above)].type() != vtAddr)                                               \
      PLAIN();                                                                                    \
    returnValues.resize(1);                                                                       \
    if (hasValue) {                                                                               \
      returnValues[0] = std::move(sp[-1]);                                                        \
      POP();                                                                                      \
    } else {                                                                                      \
      returnValues[0].setInt(0);                                                                  \
    }                                                                                             \
    for (int32_t k = 0; k < dropped; ++k) POP();                                                  \
    fp = uint32_t(sp[-1].asInt());                                                                \
    if (functionBases().size() > 1) functionBases().pop_back();                                   \
    uint32_t target = uint32_t(sp[-2].asInt());                                                   \
    sp -= 2;                                                                                      \
    for (int32_t k = 0; k < n; ++k) POP();                                                        \
    new (sp++) Value(returnValues[0]);                                                            \
    if (target == 0) {                                                                            \
      in = code;                                                                                  \
      halt = true;                                                                                \
      goto done;                                                                                  \
    }                                                                                             \
    JUMP(target);                                                                                 \
  }
fuse_ReturnValue:
  RETURN_FROM_FRAME(true, 0, 2)
fuse_ReturnValueDropOne:
  RETURN_FROM_FRAME(true, 1, 3)
fuse_ReturnValueDropN:
  RETURN_FROM_FRAME(true, in[1].operand.i, 3)
fuse_ReturnNothing:
  RETURN_FROM_FRAME(false, 0, 2)
fuse_ReturnNothingDropOne:
  RETURN_FROM_FRAME(false, 1, 3)
fuse_ReturnNothingDropN:
  RETURN_FROM_FRAME(false, in[1].operand.i, 3)
#undef RETURN_FROM_FRAME
fuse_CallLink: {
  // DirectCall f where f is Link n: the call and the callee's frame at once.
  uint32_t callee = uint32_t(in->operand.i);
  if (HEIGHT() + 2 > kMaxStackHeight) PLAIN();
  ROOM();
  new (sp++) Value(Value::ofAddr(int32_t(PC() + 1)));
  ROOM();
  functionBases().push_back(callee);
  new (sp++) Value(Value::ofStackIndex(int32_t(fp)));
  fp = uint32_t(HEIGHT()) - uint32_t(code[callee].operand.i) - 2;
  CALL_TO(callee + 1);
}

  // The families specialised by operation: the label of each operation runs
  // its family's code with that operation (FUSE_<family>).
#define FUSE_ConstOp(op)                                                       \
  {                                                                            \
    Number r{};                                                                  \
    if (sp == base || !operationWithInt<op>(sp[-1], in->operand.i, r)) PLAIN(); \
    store(sp[-1], r);                                                          \
    in += 2;                                                                   \
    DISPATCH();                                                                \
  }
#define FUSE_FloatConstOp(op)                                                    \
  {                                                                              \
    Number r{};                                                                    \
    if (sp == base || !operationWithFloat<op>(sp[-1], in->operand.d, r)) PLAIN(); \
    store(sp[-1], r);                                                            \
    in += 2;                                                                     \
    DISPATCH();                                                                  \
  }
  // [..., a] WordPFP n; Load; op: a op the local n.
#define FUSE_LocalOp(op)                                                                \
  {                                                                                     \
    uint32_t slot = fp + uint32_t(in->operand.i);                                       \
    Number r{};                                                                           \
    if (sp == base || slot >= HEIGHT() || !operation<op>(sp[-1], base[slot], r)) PLAIN(); \
    store(sp[-1], r);                                                                   \
    in += 3;                                                                            \
    DISPATCH();                                                                         \
  }
  // WordPFP n; Load; CInt k; op: the local n op k.
#define FUSE_LocalConstOp(op)                                                                 \
  {                                                                                           \
    uint32_t slot = fp + uint32_t(in->operand.i);                                             \
    Number r{};                                                                                 \
    if (slot >= HEIGHT() || !operationWithInt<op>(base[slot], in[2].operand.i, r)) PLAIN();   \
    ROOM();                                                                                   \
    new (sp++) Value(valueOf(r));                                                             \
    in += 4;                                                                                  \
    DISPATCH();                                                                               \
  }
#define FUSE_LocalLocalOp(op)                                                                  \
  {                                                                                            \
    uint32_t a = fp + uint32_t(in->operand.i), b = fp + uint32_t(in[2].operand.i);             \
    Number r{};                                                                                  \
    if (a >= HEIGHT() || b >= HEIGHT() || !operation<op>(base[a], base[b], r)) PLAIN();        \
    ROOM();                                                                                    \
    new (sp++) Value(valueOf(r));                                                              \
    in += 5;                                                                                   \
    DISPATCH();                                                                                \
  }
  // [..., x, a] then an operation and Save; Pop: the cell at x is set to
  // the result, as Save sets it: only a cell that holds a number of the
  // result's type, and no cell of the two values Save pops.
#define SAVE_POP_RESULT(length)                                                    \
  {                                                                                \
    if (sp[-2].isString()) PLAIN();                                                \
    Value* cell = CELL(sp[-2].asInt());                                            \
    if (!cell || (cell >= sp - 2 && cell < sp) || !saveNumber(*cell, r)) PLAIN();  \
    store(result, r);                                                              \
    sp -= 2;                                                                       \
    in += (length);                                                                \
    DISPATCH();                                                                    \
  }
#define FUSE_ConstOpSavePop(op)                                                        \
  {                                                                                    \
    Number r{};                                                                          \
    if (HEIGHT() < 2 || !operationWithInt<op>(sp[-1], in->operand.i, r)) PLAIN();      \
    SAVE_POP_RESULT(4)                                                                 \
  }
#define FUSE_LocalOpSavePop(op)                                                                \
  {                                                                                            \
    uint32_t slot = fp + uint32_t(in->operand.i);                                              \
    Number r{};                                                                                  \
    if (HEIGHT() < 2 || slot >= HEIGHT() || !operation<op>(sp[-1], base[slot], r)) PLAIN();    \
    SAVE_POP_RESULT(5)                                                                         \
  }
  // An assignment to the local t from one or two locals below the top: the
  // local is set as Save sets it, and the stack is as it was.
#define STORE_LOCAL(length)                                                         \
  {                                                                                 \
    if (t >= HEIGHT() || !saveNumber(base[t], r)) PLAIN();                          \
    store(result, r);                                                               \
    in += (length);                                                                 \
    DISPATCH();                                                                     \
  }
#define FUSE_StoreLocalConstOp(op)                                                            \
  {                                                                                           \
    uint32_t t = fp + uint32_t(in->operand.i), a = fp + uint32_t(in[1].operand.i);            \
    Number r{};                                                                                 \
    if (a >= HEIGHT() || !operationWithInt<op>(base[a], in[3].operand.i, r)) PLAIN();         \
    STORE_LOCAL(7)                                                                            \
  }
#define FUSE_StoreLocalLocalOp(op)                                                            \
  {                                                                                           \
    uint32_t t = fp + uint32_t(in->operand.i), a = fp + uint32_t(in[1].operand.i),            \
             b = fp + uint32_t(in[3].operand.i);                                              \
    Number r{};                                                                                 \
    if (a >= HEIGHT() || b >= HEIGHT() || !operation<op>(base[a], base[b], r)) PLAIN();       \
    STORE_LOCAL(8)                                                                            \
  }
#define VANTIC_OPERATION_CODE(family, op) fuse_##family##_##op : FUSE_##family(op)
#define VANTIC_FAMILY_CODE(family, operations) operations(VANTIC_OPERATION_CODE, family)
  VANTIC_FUSED_OPERATION_FAMILIES(VANTIC_FAMILY_CODE)
#undef VANTIC_FAMILY_CODE
#undef VANTIC_OPERATION_CODE
#undef FUSE_ConstOp
#undef FUSE_FloatConstOp
#undef FUSE_LocalOp
#undef FUSE_LocalConstOp
#undef FUSE_LocalLocalOp
#undef FUSE_ConstOpSavePop
#undef FUSE_LocalOpSavePop
#undef FUSE_StoreLocalConstOp
#undef FUSE_StoreLocalLocalOp
#undef SAVE_POP_RESULT
#undef STORE_LOCAL

  // The comparison-and-jump families: `truth` is the comparison's result;
  // the jump is the instruction at in[at], taken when the truth is what it
  // jumps on, after `drop` operands are taken off the stack. A backward
  // jump checks the stack's height as the jump instruction itself sees it.
#define BRANCH(truth, jump, at, drop, heightAtJump)                                 \
  {                                                                               \
    if ((truth) == (jump == JmpNZ)) {                                             \
      uint32_t target = functionBases().back() + uint32_t(in[at].operand.i);      \
      if (target <= PC() && size_t(heightAtJump) > kMaxStackHeight) PLAIN();        \
      sp -= (drop);                                                               \
      JUMP(target);                                                               \
    }                                                                             \
    sp -= (drop);                                                                 \
    in += (at) + 1;                                                               \
    DISPATCH();                                                                   \
  }
#define FUSE_CompareJump(op, jump)                                               \
  {                                                                              \
    Number r{};                                                                    \
    if (HEIGHT() < 2 || !operation<op>(sp[-2], sp[-1], r)) PLAIN();              \
    BRANCH(r.i != 0, jump, 1, 2, HEIGHT() - 1)                                    \
  }
#define FUSE_ConstCompareJump(op, jump)                                          \
  {                                                                              \
    Number r{};                                                                    \
    if (sp == base || !operationWithInt<op>(sp[-1], in->operand.i, r)) PLAIN();  \
    BRANCH(r.i != 0, jump, 2, 1, HEIGHT())                                        \
  }
#define FUSE_FloatConstCompareJump(op, jump)                                     \
  {                                                                              \
    Number r{};                                                                    \
    if (sp == base || !operationWithFloat<op>(sp[-1], in->operand.d, r)) PLAIN(); \
    BRANCH(r.i != 0, jump, 2, 1, HEIGHT())                                        \
  }
#define FUSE_LocalConstCompareJump(op, jump)                                                \
  {                                                                                         \
    uint32_t slot = fp + uint32_t(in->operand.i);                                           \
    Number r{};                                                                               \
    if (slot >= HEIGHT() || !operationWithInt<op>(base[slot], in[2].operand.i, r)) PLAIN(); \
    BRANCH(r.i != 0, jump, 4, 0, HEIGHT() + 1)                                               \
  }
#define FUSE_LocalLocalCompareJump(op, jump)                                            \
  {                                                                                     \
    uint32_t a = fp + uint32_t(in->operand.i), b = fp + uint32_t(in[2].operand.i);      \
    Number r{};                                                                           \
    if (a >= HEIGHT() || b >= HEIGHT() || !operation<op>(base[a], base[b], r)) PLAIN(); \
    BRANCH(r.i != 0, jump, 5, 0, HEIGHT() + 1)                                           \
  }
  // A step, then the test that follows it; the test runs from the
  // instruction after the step, so a test that leaves its fast path runs
  // that instruction alone with the step done.
#define FUSE_StepLocalConstCompareJump(op, jump) \
  {                                              \
    STEP_LOCAL();                                \
    FUSE_LocalConstCompareJump(op, jump)         \
  }
#define FUSE_StepLocalLocalCompareJump(op, jump) \
  {                                              \
    STEP_LOCAL();                                \
    FUSE_LocalLocalCompareJump(op, jump)         \
  }
#define VANTIC_BRANCH_CODE(family, op, jump) fuse_##family##_##op##_##jump : FUSE_##family(op, jump)
#define VANTIC_BRANCH_FAMILY_CODE(family) VANTIC_FUSED_BRANCHES(VANTIC_BRANCH_CODE, family)
  VANTIC_FUSED_BRANCH_FAMILIES(VANTIC_BRANCH_FAMILY_CODE)
#undef VANTIC_BRANCH_FAMILY_CODE
#undef VANTIC_BRANCH_CODE
#undef FUSE_CompareJump
#undef FUSE_ConstCompareJump
#undef FUSE_FloatConstCompareJump
#undef FUSE_LocalConstCompareJump
#undef FUSE_LocalLocalCompareJump
#undef FUSE_StepLocalConstCompareJump
#undef FUSE_StepLocalLocalCompareJump
#undef STEP_LOCAL
#undef BRANCH

off_end:  // the end-of-code instruction, reached by running into it
  SYNC_OUT();
off_end_at_ip: {  // ip names the instruction past the end
  char text[64];
  std::snprintf(text, sizeof text, "runtime error at %u %s", ip, opcodeName(kEndOfCode));
  runtimeMessage(utf16FromUtf8(text));
  return false;
}

failed: {
  // The handler has already written its registers back.
  if (outOfMemoryHit()) return false;
  char text[64];
  std::snprintf(text, sizeof text, "runtime error at %d %s", int32_t(ip - 1), opcodeName(in->opcode));
  runtimeMessage(utf16FromUtf8(text));
  return false;
}

done:
  SYNC_OUT();
  return !outOfMemoryHit();

#undef PC
#undef OFF_END_AT
#undef SYNC_OUT
#undef SYNC_IN
#undef DISPATCH
#undef NEXT
#undef JUMP
#undef CALL_TO
#undef HALTED
#undef ROOM
#undef HEIGHT
#undef POP
#undef CELL
#undef PLAIN
}

}  // namespace vantic
