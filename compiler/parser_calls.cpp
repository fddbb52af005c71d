// Calls: compiled functions, extension-library functions, built-ins, and
// functions reached through a function pointer.
//
// The caller pushes the arguments converted to the parameters' types (a
// parameter is a variable of its declared type), then DirectCall. Built-ins
// and library functions are reached by LibraryCall, whose operand packs the
// library number, the argument count and the function's number.
#include "compiler/messages.h"
#include "compiler/parser.h"
#include "vm/call_operand.h"

namespace vantic::compiler {

void Parser::markUsed(Function* fn, const Token& where) {
  if (fn->used) return;
  fn->used = true;
  fn->firstUse = where;
}

const Type* Parser::builtinType(char letter) {
  switch (letter) {
    case 'i': return types_.intType();
    case 'c': return types_.charType();
    case 'f': return types_.floatType();
    case 's': return types_.stringType();
    case 'a': return types_.anyType();
    default: return types_.voidType();
  }
}

Item Parser::resultItem(const Type* type, const Token& where) {
  Item out;
  out.mode = Mode::Stack;
  out.type = type;
  out.name = where;
  return out;
}

// Reads "(a, b, ...)" and pushes each argument converted to its parameter's
// type; `Any` parameters take the value as it is.
void Parser::arguments(const std::vector<const Type*>& params) {
  expect(Tok::LParen);
  for (size_t i = 0; i < params.size(); ++i) {
    if (cur_.kind == Tok::RParen) error(kMsgMissingArguments);
    Token where = cur_;
    Item a = assignment();
    if (params[i]->kind == TypeKind::Any) {
      checkValue(a, where);
      load(a);
    } else {
      loadAs(a, params[i], where);
    }
    if (i + 1 == params.size()) break;
    if (cur_.kind == Tok::RParen) error(kMsgMissingArguments);
    if (cur_.kind != Tok::Comma) error(kMsgExpectedComma);
    advance();
  }
  if (cur_.kind != Tok::RParen) {
    if (cur_.kind == Tok::End) error(kMsgUnexpectedEnd);
    error(kMsgTooManyArguments);
  }
  advance();
}

Item Parser::call(Item callee) {
  Token where = callee.name;
  switch (callee.mode) {
    case Mode::Builtin: {
      const catalog::Row& row = *callee.builtin;
      std::vector<const Type*> params;
      for (char letter : row.arguments) params.push_back(builtinType(letter));
      arguments(params);
      code_.emit(LibraryCall, packCallOperand(0, int(params.size()), row.index));
      return resultItem(builtinType(row.result), where);
    }
    case Mode::Function: {
      Function* fn = callee.function;
      markUsed(fn, where);
      const Signature* sig = fn->signature();
      arguments(sig->params);
      if (fn->library != 0) {
        code_.emit(LibraryCall, packCallOperand(fn->library, int(sig->params.size()), fn->libraryFunction));
      } else if (fn->defined) {
        code_.emit(DirectCall, fn->start);
      } else {
        fn->codeFixups.push_back(code_.emit(DirectCall, 0));
      }
      return resultItem(sig->result, where);
    }
    default:
      break;
  }
  if (callee.type->kind != TypeKind::Function) {
    if (callee.mode == Mode::Global || callee.mode == Mode::Local) {
      errorAt(where, kMsgNotAFunction, formatMessage(kMsgNotAFunction, {where.text}));
    }
    errorAt(where, kMsgIllegalCall);
  }
  // Through a function pointer: the arguments, then the function's start on
  // top for DirectStackCall. A pointer already on the stack (an element
  // found at run time) would sit under the arguments, so that form only
  // works without arguments.
  const Signature* sig = callee.type->signature;
  bool onStack = callee.mode == Mode::Indirect || callee.mode == Mode::Stack || callee.mode == Mode::Cond;
  if (onStack && !sig->params.empty()) errorAt(where, kMsgIllegalCall);
  if (onStack) load(callee);
  arguments(sig->params);
  if (!onStack) load(callee);
  code_.emit(DirectStackCall);
  return resultItem(sig->result, where);
}

}  // namespace vantic::compiler
