// Expressions: C's operators and precedence, with constant folding.
#include "compiler/builtin_index.h"
#include "compiler/constant_fold.h"
#include "compiler/messages.h"
#include "compiler/parser.h"

namespace vantic::compiler {
namespace {

// Higher numbers bind tighter, with `||` lowest as in C. A 0 marks a token that is not a binary
// operator and ends the loop in `binary`.
int precedence(Tok t) {
  switch (t) {
    case Tok::PipePipe: return 1;
    case Tok::AmpAmp: return 2;
    case Tok::Pipe: return 3;
    case Tok::Caret: return 4;
    case Tok::Amp: return 5;
    case Tok::EqEq:
    case Tok::NotEq: return 6;
    case Tok::Less:
    case Tok::LessEq:
    case Tok::Greater:
    case Tok::GreaterEq: return 7;
    case Tok::Shl:
    case Tok::Shr: return 8;
    case Tok::Plus:
    case Tok::Minus: return 9;
    case Tok::Star:
    case Tok::Slash:
    case Tok::Percent: return 10;
    default: return 0;
  }
}

// Compound assignment tokens share the opcode of their binary operator, so `+=` and `+` both give
// Add.
Opcode opcodeOf(Tok t) {
  switch (t) {
    case Tok::Plus: case Tok::PlusAssign: return Add;
    case Tok::Minus: case Tok::MinusAssign: return Sub;
    case Tok::Star: case Tok::StarAssign: return Mult;
    case Tok::Slash: case Tok::SlashAssign: return Div;
    case Tok::Percent: case Tok::PercentAssign: return Mod;
    case Tok::Amp: case Tok::AmpAssign: return BAnd;
    case Tok::Pipe: case Tok::PipeAssign: return BOr;
    case Tok::Caret: case Tok::CaretAssign: return Xor;
    case Tok::Shl: case Tok::ShlAssign: return SL;
    case Tok::Shr: case Tok::ShrAssign: return SR;
    case Tok::EqEq: return Eq;
    case Tok::NotEq: return NEq;
    case Tok::Less: return LT;
    case Tok::LessEq: return LTE;
    case Tok::Greater: return GT;
    case Tok::GreaterEq: return GTE;
    default: return Add;
  }
}

// This relies on the comparison opcodes lying together from Eq to GTE.
bool isComparison(Opcode op) { return op >= Eq && op <= GTE; }

bool isIntegerLike(const Type* t) {
  return t->kind == TypeKind::Int || t->kind == TypeKind::Char || t->kind == TypeKind::Any;
}

}  // namespace

// The static type of `a op b`, following the machine's promotion: string
// wins over float, float over int, and two chars stay a char.
const Type* Parser::arithmeticType(const Type* a, const Type* b) {
  // Pointers and other address-like types count as int here.
  auto kind = [](const Type* t) { return t->isAddressLike() ? TypeKind::Int : t->kind; };
  TypeKind ka = kind(a), kb = kind(b);
  if (ka == TypeKind::String || kb == TypeKind::String) return types_.stringType();
  // The checks run in order: string, then any, then float, then char with char. So char plus int
  // gives int, and char plus float gives float.
  if (ka == TypeKind::Any || kb == TypeKind::Any) return types_.anyType();
  if (ka == TypeKind::Float || kb == TypeKind::Float) return types_.floatType();
  if (ka == TypeKind::Char && kb == TypeKind::Char) return types_.charType();
  return types_.intType();
}

Item Parser::constant(Value v, const Type* type, const Token& where) {
  Item item;
  item.mode = Mode::Const;
  item.type = type;
  item.value = std::move(v);
  item.name = where;
  return item;
}

// Each value left of a comma is discarded; the last one is the result.
Item Parser::expression() {
  Item item = assignment();
  while (cur_.kind == Tok::Comma) {
    advance();
    discard(item);
    item = assignment();
  }
  return item;
}

// `assign` parses its right side through `assignment()` again, which makes `a = b = c` group from
// the right.
Item Parser::assignment() {
  enterNesting();  // a = b = c ... and a ? b : c ? ... recurse through here
  Item left = conditional();
  if (isAssignment(cur_.kind)) {
    Tok op = cur_.kind;
    Token where = cur_;
    advance();
    left = assign(left, op, where);
  }
  leaveNesting();
  return left;
}

// The condition jumps to the false branch; the true branch loads its value and jumps past it. Both
// branches end with one value of a common type on the stack, or with one constant when all three
// parts are constant.
Item Parser::conditional() {
  Item condition = binary(1);
  if (cur_.kind != Tok::Question) return condition;
  Token where = cur_;
  advance();
  // The mark lets the fully constant case drop all the code it emitted.
  CodeBuffer::Mark mark = code_.mark();
  int32_t otherwise = jumpFalse(condition);
  Item a = expression();
  checkValue(a, where);
  Item aBefore = a;
  load(a);
  const Type* aType = decay(a.type);
  int32_t end = code_.jumpForward(Jmp, kNoChain);
  expect(Tok::Colon);
  code_.fixChainHere(otherwise);
  enterNesting();
  // The false branch is parsed as another conditional, so `a ? b : c ? d : e` groups from the
  // right.
  Item b = conditional();
  leaveNesting();
  checkValue(b, where);
  Item bBefore = b;
  load(b);
  const Type* bType = decay(b.type);
  const Type* common = aType;
  // Equal types, or two address-like types of the same kind, keep the first branch's type.
  // Otherwise the branches are promoted: int and float give float.
  if (aType != bType && !(aType->isAddressLike() && bType->kind == aType->kind)) {
    common = arithmeticType(aType, bType);
  }
  if (condition.mode == Mode::Const && aBefore.mode == Mode::Const && bBefore.mode == Mode::Const) {
    code_.rewind(mark);
    Value chosen = constantTruth(condition.value) ? aBefore.value : bBefore.value;
    if (common->kind != TypeKind::Any) convertTo(chosen, cellTypeCode(common));
    return constant(std::move(chosen), common, where);
  }
  // The second branch's value is on top now and is converted in place.
  emitConversion(bType, common);
  bool aNeedsConversion = common->kind != TypeKind::Any &&
                          (aType->kind == TypeKind::Any || cellTypeCode(aType) != cellTypeCode(common));
  // The first branch's jump lands on a conversion block placed after the second branch, and the
  // second branch jumps over it. Both paths meet at `done`.
  if (aNeedsConversion) {
    int32_t done = code_.jumpForward(Jmp, kNoChain);
    code_.fixChainHere(end);
    emitConversion(aType, common);
    code_.fixChainHere(done);
  } else {
    code_.fixChainHere(end);
  }
  Item result;
  result.mode = Mode::Stack;
  result.type = common;
  result.name = condition.name;
  return result;
}

// Precedence climbing: the right operand is read with `p + 1`, so operators of equal level group
// from the left, making `a - b - c` mean `(a - b) - c`.
Item Parser::binary(int minPrecedence) {
  Item left = unary();
  while (true) {
    int p = precedence(cur_.kind);
    if (p == 0 || p < minPrecedence) return left;
    Tok op = cur_.kind;
    Token where = cur_;
    advance();
    if (op == Tok::AmpAmp || op == Tok::PipePipe) {
      left = logical(std::move(left), op == Tok::AmpAmp, p, where);
      continue;
    }
    if (left.type->kind == TypeKind::Struct && (op == Tok::EqEq || op == Tok::NotEq)) {
      left = structComparison(std::move(left), op == Tok::EqEq, p, where);
      continue;
    }
    checkValue(left, where);
    bool leftConst = left.mode == Mode::Const;
    // The mark is taken before the left operand is loaded, so folding two constants can remove
    // that load again.
    CodeBuffer::Mark mark = code_.mark();
    Item leftValue = left;
    load(left);
    Item right = binary(p + 1);
    left = arithmetic(leftValue, op, right, mark, leftConst, where);
  }
}

// Two structures are equal when every cell is (EqBlock compares each pair
// in the left cell's type).
Item Parser::structComparison(Item left, bool equal, int p, const Token& where) {
  // Both sides must be the same structure type; `EqBlock` compares `t->cells` pairs, and `Not`
  // turns the result into `!=`.
  const Type* t = left.type;
  load(left);
  Item right = binary(p + 1);
  if (right.type != t || right.mode == Mode::Cond) errorAt(where, kMsgConfusedExpression);
  load(right);
  code_.emit(EqBlock, t->cells);
  if (!equal) code_.emit(Not);
  Item out;
  out.mode = Mode::Stack;
  out.type = types_.intType();
  out.isBool = true;
  out.name = left.name;
  return out;
}

// `left && right` and `left || right`: the right operand runs only when the
// left one does not decide; the result is a condition whose pending jumps
// feed an if or a loop directly, or become 0 or 1 when used as a value.
Item Parser::logical(Item left, bool isAnd, int p, const Token& where) {
  if (left.mode == Mode::Const) {
    bool truth = constantTruth(left.value);
    // For example, `0 && f()` is decided as 0. `f()` is still parsed but jumped over, and the jump
    // is removed again when nothing but it was emitted.
    if (truth != isAnd) {  // decided by the left operand: the right one never runs
      CodeBuffer::Mark mark = code_.mark();
      int32_t skip = code_.jumpForward(Jmp, kNoChain);
      Item right = binary(p + 1);
      if (right.mode != Mode::Const) checkValue(right, where);
      discard(right);
      if (code_.here() == mark.code + 1) code_.rewind(mark);
      else code_.fixChainHere(skip);
      return constant(Value::ofInt(isAnd ? 0 : 1), types_.intType(), where);
    }
    // A constant left side that does not decide leaves the right side's truth as the result, so `1
    // && x` becomes a condition on `x`.
    Item right = binary(p + 1);
    if (right.mode == Mode::Const) {
      return constant(Value::ofInt(constantTruth(right.value) ? 1 : 0), types_.intType(), where);
    }
    checkValue(right, where);
    makeCond(right);
    right.type = types_.intType();
    return right;
  }
  checkValue(left, where);
  // For `&&`, the left side's false jumps join the right side's false chain; for `||`, its true
  // jumps join the true chain. Either way, both sides lead to the same two targets.
  int32_t chain = isAnd ? jumpFalse(left) : jumpTrue(left);
  Item right = binary(p + 1);
  checkValue(right, where);
  makeCond(right);
  if (isAnd) right.falseChain = code_.mergeChains(chain, right.falseChain);
  else right.trueChain = code_.mergeChains(chain, right.trueChain);
  right.type = types_.intType();
  right.name = left.name;
  return right;
}

// Adds pointer scaling. `p + 2`, where `p` points to 3-cell elements, adds 6. `p - q` divides the
// cell difference by 3. Everything else uses the promoted arithmetic type, and comparisons give
// int.
Item Parser::arithmetic(const Item& leftOriginal, Tok opToken, Item& right,
                        CodeBuffer::Mark mark, bool leftConst, const Token& where) {
  checkValue(right, where);
  Opcode op = opcodeOf(opToken);
  const Type* lt = decay(leftOriginal.mode == Mode::Function ? leftOriginal.function->type : leftOriginal.type);
  const Type* rt = decay(right.mode == Mode::Function ? right.function->type : right.type);
  bool lp = lt->kind == TypeKind::Pointer, rp = rt->kind == TypeKind::Pointer;
  int32_t scale = 1;
  const Type* result = nullptr;
  bool scaleLeft = false, scaleRight = false, divideResult = false;
  if ((op == Add || op == Sub) && lp && !rp) {
    if (!isIntegerLike(rt)) errorAt(where, kMsgConfusedExpression);
    scale = lt->element->cells;
    scaleRight = true;
    result = lt;
  } else if (op == Add && rp && !lp) {
    if (!isIntegerLike(lt)) errorAt(where, kMsgConfusedExpression);
    scale = rt->element->cells;
    scaleLeft = true;
    result = rt;
  } else if (op == Sub && lp && rp) {
    scale = lt->element->cells;
    divideResult = true;
    result = types_.intType();
  } else if (isComparison(op)) {
    result = types_.intType();
  } else {
    result = arithmeticType(lt, rt);
  }
  // Elements of zero cells scale as 1.
  if (scale < 1) scale = 1;

  // Both constant: compute now, as the machine would.
  if (leftConst && right.mode == Mode::Const) {
    Value a = leftOriginal.value, b = right.value;
    // Scaling multiplies as unsigned 32-bit values, so overflow wraps instead of being undefined.
    if (scaleRight) b = Value::ofInt(int32_t(uint32_t(b.asInt()) * uint32_t(scale)));
    if (scaleLeft) a = Value::ofInt(int32_t(uint32_t(a.asInt()) * uint32_t(scale)));
    Value r;
    // A pointer difference over elements larger than one cell is never folded, and neither is any
    // pair `foldBinary` refuses; code is emitted for them instead.
    if (foldBinary(op, a, b, r) && !(divideResult && scale > 1)) {
      code_.rewind(mark);
      Item folded = constant(std::move(r), result, leftOriginal.name);
      folded.isBool = isComparison(op);
      return folded;
    }
  }
  if (right.mode == Mode::Const && scaleRight) {
    right.value = Value::ofInt(int32_t(uint32_t(right.value.asInt()) * uint32_t(scale)));
    scaleRight = false;
  }
  load(right);
  if (scaleRight && scale > 1) {
    code_.emit(CInt, scale);
    code_.emit(Mult);
  }
  // Only `int + pointer` scales the left side. That side lies under the right value, so `Swap`
  // lifts it to be scaled, which reverses the operands; Add does not care about order.
  if (scaleLeft && scale > 1) {
    code_.emit(Swap);
    code_.emit(CInt, scale);
    code_.emit(Mult);
  }
  code_.emit(op);
  // For `p - q` over 3-cell elements at cell addresses 9 and 3, this gives (9 - 3) / 3 = 2.
  if (divideResult && scale > 1) {
    code_.emit(CInt, scale);
    code_.emit(Div);
  }
  Item out;
  out.mode = Mode::Stack;
  out.type = result;
  out.isBool = isComparison(op);
  out.name = leftOriginal.name;
  return out;
}

// A plain assignment pushes the target's address, loads the converted value and saves it; a
// structure is stored with `SaveN` over all its cells. A compound assignment computes `old op
// value` between the address and the store, and is refused for structures.
Item Parser::assign(Item target, Tok op, const Token& where) {
  if (!target.isLvalue() || target.type->kind == TypeKind::Array) errorAt(where, kMsgIllegalAssignment);
  const Type* t = target.type;
  if (op == Tok::Assign) {
    pushAddress(target);
    Token valueAt = cur_;
    Item value = assignment();
    if (t->kind == TypeKind::Struct) {
      if (value.type != t || value.mode == Mode::Cond) errorAt(where, kMsgIllegalAssignment);
      load(value);
      code_.emit(SaveN, t->cells);
    } else {
      loadAs(value, t, valueAt);
      code_.emit(Save);
    }
    Item out;
    out.mode = Mode::Stack;
    out.type = t;
    out.name = target.name;
    return out;
  }
  if (t->kind == TypeKind::Struct) errorAt(where, kMsgIllegalAssignment);
  // The address twice: once for the store, once to read the old value.
  switch (target.mode) {
    case Mode::Global:
      code_.emit(CInt, target.address);
      code_.emit(CInt, target.address);
      break;
    case Mode::Local:
      code_.emit(WordPFP, target.address);
      code_.emit(WordPFP, target.address);
      break;
    // An indirect target's address is already on the stack, so one copy is made.
    default:
      code_.emit(DupTop, 1);
      break;
  }
  code_.emit(Load);
  Item value = assignment();
  checkValue(value, where);
  Opcode opcode = opcodeOf(op);
  // `p += 2` with 3-cell elements adds 6. A constant is scaled at compile time, a variable by
  // multiplication at run time.
  if (t->kind == TypeKind::Pointer && (opcode == Add || opcode == Sub)) {
    if (!isIntegerLike(decay(value.type))) errorAt(where, kMsgConfusedExpression);
    int32_t scale = t->element->cells;
    if (value.mode == Mode::Const) {
      value.value = Value::ofInt(int32_t(uint32_t(value.value.asInt()) * uint32_t(std::max(scale, 1))));
      load(value);
    } else {
      load(value);
      if (scale > 1) {
        code_.emit(CInt, scale);
        code_.emit(Mult);
      }
    }
  } else {
    load(value);
  }
  code_.emit(opcode);
  code_.emit(Save);
  Item out;
  out.mode = Mode::Stack;
  out.type = t;
  out.name = target.name;
  return out;
}

// A global's address is a constant; a local's is taken relative to the frame through `WordPFP`.
void Parser::emitStaticAddress(const Item& target) {
  if (target.mode == Mode::Global) code_.emit(CInt, target.address);
  else code_.emit(WordPFP, target.address);
}

// Steps of one cell use the dedicated opcodes: the A forms for prefix and the B forms for postfix.
// A pointer to larger elements is moved by a Load, add, Save sequence that leaves the new value,
// or the old one for postfix.
Item Parser::incrementDecrement(Item target, bool increment, bool prefix, const Token& where) {
  if (!target.isLvalue()) errorAt(where, kMsgIncrementConstant);
  const Type* t = target.type;
  if (!t->isSingleCell()) errorAt(where, kMsgConfusedExpression);
  Item out;
  out.mode = Mode::Stack;
  out.type = t;
  out.name = target.name;
  int32_t scale = t->kind == TypeKind::Pointer ? t->element->cells : 1;
  if (scale <= 1) {
    pushAddress(target);
    code_.emit(prefix ? (increment ? IncA : DecA) : (increment ? IncB : DecB));
    return out;
  }
  // A pointer to elements of several cells moves by their size.
  Opcode op = increment ? Add : Sub;
  // The address is on the stack. Postfix first reads the old value and tucks it under the address.
  if (target.mode == Mode::Indirect) {
    if (!prefix) {
      code_.emit(DupTop, 1);  // [a, a]
      code_.emit(Load);       // [a, old]
      code_.emit(Swap);       // [old, a]
    }
    code_.emit(DupTop, 1);
  } else {
    if (!prefix) {
      emitStaticAddress(target);
      code_.emit(Load);       // [old]
    }
    // The address is pushed twice, once for the store and once for the read of the current value.
    emitStaticAddress(target);
    emitStaticAddress(target);
  }
  code_.emit(Load);
  code_.emit(CInt, scale);
  code_.emit(op);
  code_.emit(Save);           // [old, new] or [new]
  // Postfix drops the new value and keeps the old one beneath it.
  if (!prefix) code_.emit(Pop);
  return out;
}

bool Parser::isTypeStart(const Token& t) const {
  switch (t.kind) {
    case Tok::KwInt:
    case Tok::KwChar:
    case Tok::KwFloat:
    case Tok::KwString:
    case Tok::KwVoid:
    case Tok::KwStruct:
      return true;
    case Tok::Identifier:
      return isStructName(t.text);
    default:
      return false;
  }
}

Item Parser::unary() {
  enterNesting();
  Token start = cur_;
  Item result;
  switch (cur_.kind) {
    case Tok::Minus:
    case Tok::Tilde: {
      Opcode op = cur_.kind == Tok::Minus ? Neg : BNot;
      advance();
      Item x = unary();
      checkValue(x, start);
      // Negation and bitwise complement are refused on pointers and other address-like values.
      if (decay(x.type)->isAddressLike()) errorAt(start, kMsgConfusedExpression);
      Value folded;
      if (x.mode == Mode::Const && foldUnary(op, x.value, folded)) {
        result = constant(std::move(folded), x.type, start);
        break;
      }
      load(x);
      code_.emit(op);
      result = x;
      result.isBool = false;
      break;
    }
    case Tok::Plus: {
      advance();
      result = unary();
      checkValue(result, start);
      break;
    }
    case Tok::Bang: {
      advance();
      Item x = unary();
      checkValue(x, start);
      if (x.mode == Mode::Const) {
        result = constant(Value::ofInt(constantTruth(x.value) ? 0 : 1), types_.intType(), start);
        break;
      }
      // `!` on a run-time value emits no code: it flips the condition's sense and swaps its true
      // and false jump chains.
      makeCond(x);
      x.negate = !x.negate;
      std::swap(x.trueChain, x.falseChain);
      x.type = types_.intType();
      result = x;
      break;
    }
    case Tok::Star: {
      advance();
      result = dereference(unary(), start);
      break;
    }
    case Tok::Amp: {
      advance();
      result = addressOf(unary(), start);
      break;
    }
    case Tok::PlusPlus:
    case Tok::MinusMinus: {
      bool increment = cur_.kind == Tok::PlusPlus;
      advance();
      result = incrementDecrement(unary(), increment, true, start);
      break;
    }
    case Tok::KwSizeof:
      result = sizeofExpression();
      break;
    case Tok::LParen:
      result = castOrParenthesis();
      break;
    default:
      result = postfix(primary());
  }
  // An item without a position takes the operator's token, so errors point at the expression.
  if (result.name.line == 0) result.name = start;
  leaveNesting();
  return result;
}

// A constant pointer becomes a direct item at that address. Any other pointer is loaded onto the
// stack and read indirectly.
Item Parser::dereference(Item pointer, const Token& where) {
  checkValue(pointer, where);
  const Type* t = decay(pointer.type);
  if (t->kind != TypeKind::Pointer || t->element->kind == TypeKind::Void) errorAt(where, kMsgConfusedExpression);
  Item out;
  out.type = t->element;
  out.name = pointer.name;
  if (pointer.mode == Mode::Const) {  // a constant address
    out.mode = Mode::Global;
    out.address = pointer.value.asInt();
    return out;
  }
  load(pointer);
  out.mode = Mode::Indirect;
  return out;
}

// A global's address is known while compiling, and a local's is pushed relative to the frame. An
// indirect item already has its address on the stack. An array gives a pointer to its element
// type.
Item Parser::addressOf(Item target, const Token& where) {
  if (target.mode == Mode::Function) return target;  // &f is f
  Item out;
  out.name = target.name;
  const Type* element = target.type->kind == TypeKind::Array ? target.type->element : target.type;
  out.type = types_.pointerTo(element);
  switch (target.mode) {
    case Mode::Global:
      out.mode = Mode::Const;
      out.value = Value::ofInt(target.address);
      return out;
    case Mode::Local:
      code_.emit(WordPFP, target.address);
      out.mode = Mode::Stack;
      return out;
    case Mode::Indirect:
      out.mode = Mode::Stack;
      return out;
    default:
      errorAt(where, kMsgConfusedExpression);
  }
}

Item Parser::castOrParenthesis() {
  Token start = cur_;
  // The token after `(` decides: a type start means a cast, anything else a parenthesised
  // expression followed by its postfix operators, as in `(p)[1]`.
  if (!isTypeStart(peek())) {
    advance();
    Item inner = expression();
    expect(Tok::RParen);
    return postfix(std::move(inner));
  }
  advance();
  const Type* target = pointerStars(baseType());
  expect(Tok::RParen);
  Item x = unary();
  checkValue(x, start);
  // Casts only go to one-cell types other than any. Constants are converted while compiling.
  if (!target->isSingleCell() || target->kind == TypeKind::Any) errorAt(start, kMsgConfusedExpression);
  if (x.mode == Mode::Const) {
    Value v = x.value;
    convertTo(v, cellTypeCode(target));
    return constant(std::move(v), target, start);
  }
  const Type* from = x.mode == Mode::Function ? x.function->type : decay(x.type);
  load(x);
  emitConversion(from, target);
  x.type = target;
  x.isBool = false;
  return x;
}

// Takes `sizeof(type)`, `sizeof name` or `sizeof(name)`, where the name must be a variable; local
// names are tried before globals. The result is an int constant counting cells.
Item Parser::sizeofExpression() {
  Token start = cur_;
  advance();
  bool parenthesised = accept(Tok::LParen);
  int32_t cells = 0;
  if (parenthesised && startsType()) {
    const Type* t = pointerStars(baseType());
    if (t->kind == TypeKind::Void) error(kMsgExpectedType);
    cells = t->cells;
  } else {
    Token name = expectIdentifier();
    const Variable* v = findLocal(name.text);
    if (!v) {
      const Symbol* s = findGlobal(name.text);
      if (!s || s->kind != SymbolKind::Variable) {
        errorAt(name, kMsgUndeclared, formatMessage(kMsgUndeclared, {name.text}));
      }
      v = &s->variable;
    }
    cells = v->type->cells;
  }
  if (parenthesised) expect(Tok::RParen);
  return constant(Value::ofInt(cells), types_.intType(), start);
}

Item Parser::postfix(Item item) {
  while (true) {
    Token where = cur_;
    switch (cur_.kind) {
      case Tok::LBracket:
        item = index(std::move(item));
        break;
      case Tok::Dot:
      case Tok::Arrow:
        item = member(std::move(item), cur_.kind == Tok::Arrow);
        break;
      case Tok::LParen:
        item = call(std::move(item));
        break;
      case Tok::PlusPlus:
      case Tok::MinusMinus: {
        bool increment = cur_.kind == Tok::PlusPlus;
        advance();
        item = incrementDecrement(std::move(item), increment, false, where);
        break;
      }
      default:
        return item;
    }
  }
}

// Picks the cheapest form. A constant index into a fixed array gives a direct item; a constant
// index through a constant pointer gives a global item; anything else computes the address at run
// time.
Item Parser::index(Item base) {
  Token where = cur_;
  advance();
  Item position = expression();
  expect(Tok::RBracket);
  checkValue(position, where);
  const Type* bt = base.type;
  if (bt->kind != TypeKind::Array && bt->kind != TypeKind::Pointer) errorAt(where, kMsgConfusedExpression);
  if (base.mode == Mode::Function || base.mode == Mode::Builtin) errorAt(where, kMsgConfusedExpression);
  const Type* element = bt->element;
  if (element->kind == TypeKind::Void) errorAt(where, kMsgConfusedExpression);
  int32_t scale = element->cells;
  Item out;
  out.type = element;
  out.name = base.name;
  bool constantIndex = position.mode == Mode::Const;
  int32_t offset = 0;
  if (constantIndex) {
    Value k = position.value;
    convertTo(k, vtInt);
    offset = int32_t(uint32_t(k.asInt()) * uint32_t(scale));
  }
  // A constant index names a cell of the array: one outside it is refused.
  if (bt->kind == TypeKind::Array && constantIndex && bt->length > 0 && base.mode != Mode::Const) {
    Value k = position.value;
    convertTo(k, vtInt);
    if (k.asInt() < 0 || k.asInt() >= bt->length) errorAt(where, kMsgExpectedConstant);
  }
  // An array inside a structure a call returned.
  if (base.mode == Mode::Stack && base.stackCells > 0) {
    if (bt->kind != TypeKind::Array || !constantIndex) errorAt(where, kMsgConfusedExpression);
    out.mode = Mode::Stack;
    out.stackCells = base.stackCells;
    out.address = base.address + offset;
    return out;
  }
  // For a global array at 100 with 2-cell elements, `a[2]` becomes a global item at address 104.
  if (bt->kind == TypeKind::Array && constantIndex && (base.mode == Mode::Global || base.mode == Mode::Local)) {
    out.mode = base.mode;
    out.address = base.address + offset;
    return out;
  }
  if (bt->kind == TypeKind::Pointer && constantIndex && base.mode == Mode::Const) {
    out.mode = Mode::Global;
    out.address = int32_t(uint32_t(base.value.asInt()) + uint32_t(offset));
    return out;
  }
  // The element's address: base address plus index times element size.
  if (!constantIndex) {
    loadAs(position, types_.intType(), where);
    if (scale > 1) {
      code_.emit(CInt, scale);
      code_.emit(Mult);
    }
  }
  if (bt->kind == TypeKind::Array) pushAddress(base);
  else load(base);
  if (!constantIndex) {
    code_.emit(Add);
  } else if (offset != 0) {
    code_.emit(CInt, offset);
    code_.emit(Add);
  }
  out.mode = Mode::Indirect;
  return out;
}

// For direct items, the field offset is added to the known address. For an indirect item it is
// added to the address on the stack, which needs no code when the offset is zero.
Item Parser::member(Item base, bool throughPointer) {
  Token where = cur_;
  advance();
  Token name = expectIdentifier();
  if (throughPointer) base = dereference(std::move(base), where);
  // A structure a call returned: its cells are on the stack.
  bool returned = base.mode == Mode::Stack && base.type->kind == TypeKind::Struct;
  // The first member access on a returned structure marks its whole block as on the stack, with
  // positions counted from 0.
  if (returned && base.stackCells == 0) {
    base.stackCells = base.type->cells;
    base.address = 0;
  }
  if (base.type->kind != TypeKind::Struct || !(base.isLvalue() || returned)) errorAt(where, kMsgConfusedExpression);
  const StructField* field = base.type->record->field(name.text);
  if (!field) errorAt(name, kMsgUndeclared, formatMessage(kMsgUndeclared, {name.text}));
  Item out;
  out.type = field->type;
  out.name = base.name;
  out.stackCells = base.stackCells;
  out.mode = base.mode;
  out.address = base.address + field->offset;
  if (base.mode == Mode::Indirect && field->offset != 0) {
    code_.emit(CInt, field->offset);
    code_.emit(Add);
  }
  return out;
}

Item Parser::primary() {
  Token t = cur_;
  switch (t.kind) {
    case Tok::IntLiteral:
      advance();
      return constant(Value::ofInt(int32_t(t.intValue)), types_.intType(), t);
    case Tok::CharLiteral:
      advance();
      return constant(Value::ofChar(uint16_t(t.intValue)), types_.charType(), t);
    case Tok::FloatLiteral:
      advance();
      return constant(Value::ofFloat(t.floatValue), types_.floatType(), t);
    case Tok::StringLiteral: {
      std::u16string text;
      // Adjacent string literals join, and the length is checked after each piece.
      while (cur_.kind == Tok::StringLiteral) {  // "a" "b" is "ab"
        text += decodeStringLiteral(cur_.text);
        if (text.size() > kMaxStringLength) error(kMsgStringTooLong);
        advance();
      }
      return constant(Value::ofString(text), types_.stringType(), t);
    }
    case Tok::Identifier:
      advance();
      return identifier(t);
    case Tok::End:
      error(kMsgUnexpectedEnd);
    default:
      error(kMsgExpressionRequired);
  }
}

// Names are looked up as locals, then globals, then builtins, so a local hides a global and a
// global hides a builtin.
Item Parser::identifier(const Token& name) {
  Item item;
  item.name = name;
  if (const Variable* v = findLocal(name.text)) {
    item.mode = Mode::Local;
    item.type = v->type;
    item.address = v->address;
    return item;
  }
  if (const Symbol* s = findGlobal(name.text)) {
    switch (s->kind) {
      case SymbolKind::Variable:
        item.mode = Mode::Global;
        item.type = s->variable.type;
        item.address = s->variable.address;
        return item;
      case SymbolKind::Function:
        item.mode = Mode::Function;
        item.function = s->function;
        item.type = s->function->type;
        return item;
      case SymbolKind::Struct:
        errorAt(name, kMsgExpressionRequired);
    }
  }
  if (const catalog::Row* row = findBuiltin(name.text)) {
    item.mode = Mode::Builtin;
    item.builtin = row;
    item.type = types_.voidType();
    return item;
  }
  // An unknown name used as a call gets a message asking for a prototype first.
  if (cur_.kind == Tok::LParen) {
    errorAt(name, kMsgPrototypeFirst, formatMessage(kMsgPrototypeFirst, {name.text}));
  }
  errorAt(name, kMsgUndeclared, formatMessage(kMsgUndeclared, {name.text}));
}

}  // namespace vantic::compiler
