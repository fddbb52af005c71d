// Operations on items: loading values, taking addresses, converting, and
// turning values into jumps.
#include "compiler/constant_fold.h"
#include "compiler/messages.h"
#include "compiler/parser.h"

namespace vantic::compiler {

// Chars, floats and strings each have their own emit; every other value type, int included, is
// pushed as CInt from asInt.
void Parser::emitConstant(const Value& v) {
  switch (v.type()) {
    case vtChar: code_.emit(CChar, v.asChar()); break;
    case vtFloat: code_.emitFloat(v.asFloat()); break;
    case vtString: code_.emitString(std::u16string(v.textView())); break;
    default: code_.emit(CInt, v.asInt()); break;
  }
}

// An undefined function has no start yet, so a 0 operand is emitted and the position that emit
// returns is kept in codeFixups.
void Parser::emitFunctionStart(Function* fn) {
  if (fn->defined) code_.emit(CInt, fn->start);
  else fn->codeFixups.push_back(code_.emit(CInt, 0));
}

// Only arrays change: an array of T becomes a pointer to T.
const Type* Parser::decay(const Type* type) {
  return type->kind == TypeKind::Array ? types_.pointerTo(type->element) : type;
}

void Parser::checkValue(const Item& item, const Token& where) {
  if (item.mode == Mode::Builtin || item.type->kind == TypeKind::Void) errorAt(where, kMsgIllegalCall);
  // A library function cannot be used as a value, so it is rejected like a builtin or a void item.
  if (item.mode == Mode::Function && item.function->library != 0) errorAt(where, kMsgIllegalCall);
  if (item.type->kind == TypeKind::Struct) errorAt(where, kMsgConfusedExpression);
}

// Every path leaves the item in Stack mode with its value on the stack; a Builtin item only
// reports an error.
void Parser::load(Item& item) {
  const Type* t = item.type;
  switch (item.mode) {
    case Mode::Const:
      emitConstant(item.value);
      break;
    case Mode::Global:
    case Mode::Local:
    case Mode::Indirect:
      // Global pushes an absolute address and Local a frame-relative one; Indirect already has its
      // address on the stack.
      if (item.mode == Mode::Global) code_.emit(CInt, item.address);
      else if (item.mode == Mode::Local) code_.emit(WordPFP, item.address);
      if (t->kind == TypeKind::Array) {
        item.type = decay(t);  // an array's value is its address
      } else if (t->kind == TypeKind::Struct) {
        // A structure loads all its cells from the address at once.
        code_.emit(LoadN, t->cells);
      } else {
        code_.emit(Load);
      }
      break;
    case Mode::Stack:
      if (item.stackCells > 0) keepStackPart(item);
      break;
    case Mode::Cond: {
      // Without chains the test value is already on the stack. Negation needs one Not; a value not
      // yet known to be 0 or 1 is normalised by two, for example 7 becomes 0 and then 1.
      if (item.trueChain == kNoChain && item.falseChain == kNoChain) {
        if (item.negate) {
          code_.emit(Not);
        } else if (!item.isBool) {
          code_.emit(Not);
          code_.emit(Not);
        }
      } else {
        // With chains, true paths fall through to push 1 and jump past the 0 that the false chain
        // lands on.
        int32_t whenFalse = jumpFalse(item);
        code_.emit(CInt, 1);
        int32_t end = code_.jumpForward(Jmp, kNoChain);
        code_.fixChainHere(whenFalse);
        code_.emit(CInt, 0);
        code_.fixChainHere(end);
      }
      item.type = types_.intType();
      item.isBool = true;
      item.negate = false;
      item.trueChain = item.falseChain = kNoChain;
      break;
    }
    case Mode::Function:
      markUsed(item.function, item.name);
      emitFunctionStart(item.function);
      break;
    case Mode::Builtin:
      errorAt(item.name, kMsgIllegalCall);
  }
  item.mode = Mode::Stack;
}

bool Parser::convertible(const Type* from, const Type* to) const {
  // Structures convert only to the identical type; arrays and void are never targets, and function
  // types need matching signatures.
  if (to->kind == TypeKind::Struct || from->kind == TypeKind::Struct) return from == to;
  if (to->kind == TypeKind::Array || to->kind == TypeKind::Void || from->kind == TypeKind::Void) return false;
  if (from->kind == TypeKind::Function && to->kind == TypeKind::Function) {
    return sameSignature(from->signature, to->signature);
  }
  return true;  // the one-cell types convert into each other as the machine converts values
}

void Parser::emitConversion(const Type* from, const Type* to) {
  // Multi-cell targets and Any get no conversion. A source of type Any is always converted,
  // because its cell type is not known here.
  if (!to->isSingleCell() || to->kind == TypeKind::Any) return;
  uint8_t code = cellTypeCode(to);
  if (from->kind != TypeKind::Any && cellTypeCode(from) == code) return;
  // kTo is indexed by the target's cell type code, so the order of these opcodes must match
  // cellTypeCode.
  static constexpr Opcode kTo[] = {ToInt, ToChar, ToFloat, ToString};
  code_.emit(kTo[code]);
}

void Parser::loadAs(Item& item, const Type* target, const Token& where) {
  if (item.mode == Mode::Builtin || item.type->kind == TypeKind::Void) errorAt(where, kMsgIllegalCall);
  if (item.mode == Mode::Function && item.function->library != 0) errorAt(where, kMsgIllegalCall);
  const Type* from = decay(item.type);
  // A function item is checked against the function's own type rather than its decayed item type.
  if (item.mode == Mode::Function) from = item.function->type;
  if (!convertible(from, target)) errorAt(where, kMsgIllegalAssignment);
  // A constant is converted at compile time and emitted already in the target type, so no
  // conversion opcode runs.
  if (item.mode == Mode::Const && target->isSingleCell() && target->kind != TypeKind::Any) {
    Value v = item.value;
    convertTo(v, cellTypeCode(target));
    emitConstant(v);
  } else {
    load(item);
    emitConversion(from, target);
  }
  item.mode = Mode::Stack;
  item.type = target;
}

void Parser::pushAddress(Item& item) {
  switch (item.mode) {
    case Mode::Global: code_.emit(CInt, item.address); break;
    case Mode::Local: code_.emit(WordPFP, item.address); break;
    case Mode::Indirect: break;
    default: errorAt(item.name, kMsgIllegalAssignment);
  }
  // The address is left on the stack, so a later load or store works through Indirect mode.
  item.mode = Mode::Indirect;
}

// Drops the cells of a structure result around the part the item names.
// The cells above it are popped; those below it are swapped away one by one,
// which a single cell allows (a larger part only when it starts the structure).
void Parser::keepStackPart(Item& item) {
  const Type* t = item.type;
  // For example, with stackCells 5, address 2 and a one-cell part, 5-2-1 = 2 cells above are
  // popped and two Swap/Pop pairs remove the cells below.
  if (t->kind == TypeKind::Array || (item.address > 0 && t->cells != 1)) errorAt(item.name, kMsgConfusedExpression);
  code_.emitPop(item.stackCells - item.address - t->cells);
  for (int32_t k = 0; k < item.address; ++k) {
    code_.emit(Swap);
    code_.emit(Pop);
  }
  item.stackCells = 0;
  item.address = 0;
}

void Parser::discard(Item& item) {
  switch (item.mode) {
    case Mode::Stack:
      if (item.stackCells > 0) code_.emitPop(item.stackCells);
      else code_.emitPop(item.type->kind == TypeKind::Void ? 1 : item.type->cells);
      break;
    case Mode::Indirect:
      code_.emit(Pop);
      break;
    case Mode::Cond:
      code_.emit(Pop);
      // Both chains are fixed after the Pop, so jumps from either chain arrive past it.
      code_.fixChainHere(item.trueChain);
      code_.fixChainHere(item.falseChain);
      break;
    default:
      break;  // nothing was emitted for it
  }
}

void Parser::makeCond(Item& item) {
  if (item.mode == Mode::Cond) return;
  load(item);
  item.mode = Mode::Cond;
  item.negate = false;
  item.trueChain = item.falseChain = kNoChain;
}

int32_t Parser::jumpFalse(Item& item) {
  if (item.mode == Mode::Const) {
    // A constant that is true needs no jump; a false one jumps unconditionally.
    return constantTruth(item.value) ? kNoChain : code_.jumpForward(Jmp, kNoChain);
  }
  checkValue(item, item.name);
  makeCond(item);
  // The returned chain collects every jump taken when the condition is false, and item.falseChain
  // is linked into it. True paths are then fixed to fall through here.
  int32_t chain = code_.jumpForward(item.negate ? JmpNZ : JmpZ, item.falseChain);
  code_.fixChainHere(item.trueChain);
  return chain;
}

int32_t Parser::jumpTrue(Item& item) {
  if (item.mode == Mode::Const) {
    // This mirrors jumpFalse: the returned chain holds the true exits, and false paths fall
    // through.
    return constantTruth(item.value) ? code_.jumpForward(Jmp, kNoChain) : kNoChain;
  }
  checkValue(item, item.name);
  makeCond(item);
  int32_t chain = code_.jumpForward(item.negate ? JmpZ : JmpNZ, item.trueChain);
  code_.fixChainHere(item.falseChain);
  return chain;
}

}  // namespace vantic::compiler
