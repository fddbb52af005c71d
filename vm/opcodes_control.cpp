// Jumps, calls, frames, returns, stack shuffling and runs of values between
// the stack and memory. Jump targets are relative to the current function's
// Link instruction (the top of the function-base stack); call targets are
// absolute instruction numbers.
#include <algorithm>

#include "vm/call_operand.h"
#include "vm/opcode_handlers.h"

namespace vantic::opcodes {
namespace {

// The operand is added to the innermost Link's position: base 100 and operand 7 jump to 107.
// opUnLink never pops the last base.
uint32_t jumpTarget(Machine& m) { return m.functionBases().back() + uint32_t(m.operandInt); }

// A jump that goes backwards may close a loop that keeps pushing: the
// stack's height is checked there, so unbounded growth ends as out of memory.
bool jumpTo(Machine& m, uint32_t target) {
  // roomFor with 0 fails only once the height already exceeds kMaxStackHeight. Forward jumps skip
  // the check.
  if (target < m.ip && !roomFor(m, 0)) return false;
  m.ip = target;
  return true;
}

// Pops a conditional jump's operand; the jump is taken when its truth value
// equals `when`.
bool conditionalJump(Machine& m, int32_t when) {
  ++m.ip;
  if (!has(m, 1)) return false;
  Value a = std::move(m.stack().back());
  m.stack().pop_back();
  toBool(a);
  if (a.asInt() == when) return jumpTo(m, jumpTarget(m));
  return true;
}

bool popCount(Machine& m, int32_t n) {
  if (n < 0 || !has(m, size_t(n))) return false;
  auto& stack = m.stack();
  stack.resize(stack.size() - size_t(n));
  return true;
}

}  // namespace

bool opJmp(Machine& m) {
  ++m.ip;
  return jumpTo(m, jumpTarget(m));
}

bool opJmpZ(Machine& m) { return conditionalJump(m, 0); }
bool opJmpNZ(Machine& m) { return conditionalJump(m, 1); }

bool opHalt(Machine& m) {
  ++m.ip;
  m.halt = true;
  return true;
}

bool opDirectCall(Machine& m) {
  ++m.ip;
  // A call that never reaches a Link grows the stack on every round.
  if (!roomFor(m, 1)) return false;
  // The return address is the instruction after the call, tagged as an address so opRet can tell
  // it from data.
  m.stack().push_back(Value::ofAddr(int32_t(m.ip)));
  m.ip = uint32_t(m.operandInt);
  return true;
}

bool opDirectStackCall(Machine& m) {
  ++m.ip;
  if (!has(m, 1)) return false;
  Value& f = m.stack().back();
  if (f.type() != vtInt) return false;
  uint32_t target = uint32_t(f.asInt());
  // A call back to itself keeps its return address on the stack each round.
  if (target < m.ip && !roomFor(m, 0)) return false;
  // The target's slot is overwritten with the return address, leaving the stack shaped as
  // DirectCall leaves it.
  f.setAddr(int32_t(m.ip));
  m.ip = target;
  return true;
}

bool opLink(Machine& m) {
  ++m.ip;
  if (!roomFor(m, 1)) return false;
  // ip has already advanced, so ip - 1 is this Link's own position, the base its jumps are
  // relative to.
  m.functionBases().push_back(m.ip - 1);
  auto& stack = m.stack();
  stack.push_back(Value::ofStackIndex(int32_t(m.fp)));
  // fp lands on the first of the operand's values below the return address. With height 10 and
  // operand 3, the saved fp sits at 10 and the return address at 9, and fp = 11 - 3 - 2 = 6.
  m.fp = uint32_t(stack.size()) - uint32_t(m.operandInt) - 2;
  return true;
}

bool opUnLink(Machine& m) {
  ++m.ip;
  if (!has(m, 1)) return false;
  Value s = std::move(m.stack().back());
  m.stack().pop_back();
  if (s.type() != vtStackIndex) {
    m.runtimeMessage(u"Stack corruption in vmUnLink");
    return false;
  }
  m.fp = uint32_t(s.asInt());
  // The top-level entry stays, so jumps always have a base.
  if (m.functionBases().size() > 1) m.functionBases().pop_back();
  return true;
}

bool opSetRet(Machine& m) {
  ++m.ip;
  int32_t n = m.operandInt;
  if (n < 0 || !has(m, size_t(n))) return false;
  auto& stack = m.stack();
  // The values keep their stack order and wait in returnValues until opRet has removed the frame.
  m.returnValues.assign(std::make_move_iterator(stack.end() - n), std::make_move_iterator(stack.end()));
  stack.resize(stack.size() - size_t(n));
  return true;
}

bool opSetRet0(Machine& m) {
  ++m.ip;
  m.returnValues.clear();
  m.returnValues.push_back(Value::ofInt(0));
  return true;
}

bool opRet(Machine& m) {
  ++m.ip;
  if (!has(m, 1)) return false;
  auto& stack = m.stack();
  Value r = std::move(stack.back());
  stack.pop_back();
  if (r.type() != vtAddr) m.runtimeMessage(u"Stack corruption in vmRet");
  if (!popCount(m, m.operandInt)) return false;
  if (!roomFor(m, m.returnValues.size())) return false;
  // returnValues is copied, not cleared, so a later Ret with no SetRet before it pushes the same
  // values again.
  stack.insert(stack.end(), m.returnValues.begin(), m.returnValues.end());
  m.ip = uint32_t(r.asInt());
  if (m.ip == 0) m.halt = true;
  return true;
}

bool opPop(Machine& m) {
  ++m.ip;
  return popCount(m, 1);
}

bool opPopN(Machine& m) {
  ++m.ip;
  return popCount(m, m.operandInt);
}

bool opSwap(Machine& m) {
  ++m.ip;
  if (!has(m, 2)) return false;
  auto& stack = m.stack();
  std::swap(stack[stack.size() - 1], stack[stack.size() - 2]);
  return true;
}

bool opWordPFP(Machine& m) {
  ++m.ip;
  // The frame slot is pushed as a plain int offset by kStackAddressBase, for Load and Save to use
  // as an address.
  m.stack().push_back(Value::ofInt(int32_t(kStackAddressBase + m.fp + uint32_t(m.operandInt))));
  return true;
}

bool opDupTop(Machine& m) {
  ++m.ip;
  if (!has(m, 1)) return false;
  int32_t n = m.operandInt;
  if (n <= 0) return true;
  if (!roomFor(m, size_t(n))) return false;
  auto& stack = m.stack();
  // The top is copied first because insert may reallocate the stack and invalidate a reference to
  // back().
  Value top = stack.back();
  stack.insert(stack.end(), size_t(n), top);
  return true;
}

bool opDupTopBlock(Machine& m) {
  ++m.ip;
  if (!has(m, 1)) return false;
  auto& stack = m.stack();
  int32_t size = stack.back().asInt();
  if (size < 0 || !has(m, size_t(size) + 1)) return false;
  stack.pop_back();
  std::vector<Value> block(std::make_move_iterator(stack.end() - size), std::make_move_iterator(stack.end()));
  stack.resize(stack.size() - size_t(size));
  // The operand counts extra copies: operand 2 with a block of 3 leaves 9 values. An operand of -1
  // or less drops the block and its size.
  int64_t times = int64_t(m.operandInt) + 1;
  if (times <= 0 || size == 0) return true;
  if (!roomFor(m, size_t(times) * size_t(size))) return false;
  for (int64_t t = 0; t < times; ++t) stack.insert(stack.end(), block.begin(), block.end());
  return true;
}

bool opLibraryCall(Machine& m) {
  ++m.ip;
  // Library 0 selects the built-in table; any other number goes to the loaded libraries.
  auto [library, argc, function] = unpackCallOperand(m.operandInt);
  if (!has(m, size_t(argc))) return false;
  auto& stack = m.stack();
  for (int k = argc - 1; k >= 0; --k) {
    m.arguments[k] = std::move(stack.back());
    stack.pop_back();
  }
  if (library == 0) {
    if (function < kBuiltinRowCount) {
      BuiltinHandler handler = m.builtins().row(function).handler;
      // A function past the table, or a row without a handler, leaves m.result unchanged, and that
      // old value is still pushed.
      if (handler) handler(m, m.result, argc, m.arguments);
    }
  } else {
    m.libraries().call(m, library, function, m.result, argc, m.arguments);
  }
  stack.push_back(m.result);
  return true;
}

bool opLoadN(Machine& m) {
  ++m.ip;
  if (!has(m, 1)) return false;
  auto& stack = m.stack();
  uint32_t x = uint32_t(stack.back().asInt());
  stack.pop_back();
  // The cells read may be the very slots this pushes.
  if (m.operandInt > 0 && !roomFor(m, size_t(m.operandInt))) return false;
  for (int32_t k = 0; k < m.operandInt; ++k) {
    Value* cell = m.cellAt(x + uint32_t(k));
    if (!cell) return false;
    // The cell is copied before push_back because it may be a stack slot that growing the stack
    // moves.
    Value v = *cell;
    stack.push_back(std::move(v));
  }
  return true;
}

bool opSaveN(Machine& m) {
  ++m.ip;
  int32_t n = m.operandInt;
  if (n < 0 || !has(m, size_t(n) + 1)) return false;
  auto& stack = m.stack();
  // The stack holds [address, v0 .. vn-1]: the values come off first, then the address beneath
  // them.
  std::vector<Value> values(std::make_move_iterator(stack.end() - n), std::make_move_iterator(stack.end()));
  stack.resize(stack.size() - size_t(n));
  uint32_t x = uint32_t(stack.back().asInt());
  stack.pop_back();
  for (int32_t k = 0; k < n; ++k) {
    Value* cell = m.cellAt(x + uint32_t(k));
    if (!cell) return false;
    Value& w = values[size_t(k)];
    // Each value takes the cell's current type, so a store never changes a cell's type. m.result
    // ends as the last value.
    convertTo(w, cell->type());
    *cell = w;
    m.result = w;
    stack.push_back(std::move(w));
  }
  return true;
}

bool opEqBlock(Machine& m) {
  ++m.ip;
  int32_t n = m.operandInt;
  if (n < 0 || !has(m, size_t(n) * 2)) return false;
  auto& stack = m.stack();
  // a starts the first block and b the second. Cells compare pairwise until the first difference,
  // and n of 0 yields 1.
  size_t a = stack.size() - 2 * size_t(n), b = stack.size() - size_t(n);
  int32_t equal = 1;
  for (int32_t k = 0; k < n && equal; ++k) {
    if (compareValues(stack[a + size_t(k)], stack[b + size_t(k)]) != 0) equal = 0;
  }
  stack.resize(a);
  stack.push_back(Value::ofInt(equal));
  return true;
}

bool opStackInit(Machine& m) {
  ++m.ip;
  int32_t n = m.operandInt;
  if (n < 0 || !has(m, size_t(n) + 1)) return false;
  auto& stack = m.stack();
  // back counts down from the height left after the values are popped: height 20, back 5 and n 2
  // write slots 15 and 16.
  int64_t back = stack.back().asInt();
  stack.pop_back();
  std::vector<Value> values(std::make_move_iterator(stack.end() - n), std::make_move_iterator(stack.end()));
  stack.resize(stack.size() - size_t(n));
  int64_t height = int64_t(stack.size());
  int64_t first = height - back;
  if (first < 0 || first + n > height) return false;
  for (int32_t k = 0; k < n; ++k) {
    Value& slot = stack[size_t(first + k)];
    Value& w = values[size_t(k)];
    convertTo(w, slot.type());
    slot = w;
    m.result = w;
  }
  return true;
}

bool opWithoutHandler(Machine& m) {
  ++m.ip;
  return false;
}

}  // namespace vantic::opcodes
