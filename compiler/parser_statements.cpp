// Statements. Each returns true when control cannot go past its end (it
// returned on every path), so that no dead epilogue is emitted after it.
//
// Loops are laid out with the test at the bottom: the condition's tokens
// are read first, kept, and compiled after the body, so every iteration
// runs one conditional jump and no unconditional one.
#include "compiler/messages.h"
#include "compiler/parser.h"

namespace vantic::compiler {
namespace {

constexpr int kMaxSwitchNesting = 32;

}  // namespace

bool Parser::statement(bool allowDeclaration) {
  enterNesting();
  bool terminated = false;
  switch (cur_.kind) {
    case Tok::LBrace: terminated = block(); break;
    case Tok::KwIf: terminated = ifStatement(); break;
    case Tok::KwWhile: whileStatement(); break;
    case Tok::KwDo: doStatement(); break;
    case Tok::KwFor: forStatement(); break;
    case Tok::KwSwitch: switchStatement(); break;
    case Tok::KwReturn: terminated = returnStatement(); break;
    case Tok::KwBreak: breakStatement(); break;
    case Tok::KwContinue: continueStatement(); break;
    case Tok::Semicolon: advance(); break;
    case Tok::KwCase:
    case Tok::KwDefault:
    case Tok::KwElse: error(kMsgSyntaxError);
    default:
      if (startsType()) {
        // Declarations belong in blocks: one straight under an if or a loop
        // would exist on one path only, and one straight in a switch body
        // would be skipped by the jump to a later case.
        if (!allowDeclaration) error(kMsgDeclarationSyntax);
        localDeclaration();
      } else {
        expressionStatement();
      }
  }
  leaveNesting();
  return terminated;
}

bool Parser::block() {
  expect(Tok::LBrace);
  enterScope();
  bool terminated = false;
  while (cur_.kind != Tok::RBrace) {
    if (cur_.kind == Tok::End) error(kMsgUnexpectedEnd);
    terminated = statement(true);
  }
  advance();
  exitScope(!terminated);
  return terminated;
}

bool Parser::ifStatement() {
  advance();
  expect(Tok::LParen);
  Item condition = expression();
  expect(Tok::RParen);
  int32_t otherwise = jumpFalse(condition);
  bool thenEnds = statement();
  if (!accept(Tok::KwElse)) {
    code_.fixChainHere(otherwise);
    return false;
  }
  int32_t skip = thenEnds ? kNoChain : code_.jumpForward(Jmp, kNoChain);
  code_.fixChainHere(otherwise);
  bool elseEnds = statement();
  code_.fixChainHere(skip);
  return thenEnds && elseEnds;
}

void Parser::whileStatement() {
  Token where = cur_;
  advance();
  expect(Tok::LParen);
  std::vector<Token> condition = captureUntil(Tok::RParen);
  if (condition.empty()) errorAt(where, kMsgExpressionRequired);
  int32_t toTest = code_.jumpForward(Jmp, kNoChain);
  int32_t top = code_.here();
  loops_.push_back({false, depth_, kNoChain, kNoChain});
  statement();
  LoopContext loop = loops_.back();
  loops_.pop_back();
  code_.fixChainHere(loop.continueChain);
  code_.fixChainHere(toTest);
  replay(std::move(condition), Tok::RParen);
  Item test = expression();
  expect(Tok::RParen);
  code_.fixChain(jumpTrue(test), top);
  code_.fixChainHere(loop.breakChain);
}

void Parser::doStatement() {
  advance();
  int32_t top = code_.here();
  loops_.push_back({false, depth_, kNoChain, kNoChain});
  statement();
  LoopContext loop = loops_.back();
  loops_.pop_back();
  if (cur_.kind != Tok::KwWhile) error(kMsgWhileAfterDo);
  advance();
  code_.fixChainHere(loop.continueChain);
  expect(Tok::LParen);
  Item test = expression();
  expect(Tok::RParen);
  code_.fixChain(jumpTrue(test), top);
  code_.fixChainHere(loop.breakChain);
  expect(Tok::Semicolon);
}

void Parser::forStatement() {
  advance();
  expect(Tok::LParen);
  enterScope();  // a variable declared in the first clause lives for the loop
  if (!accept(Tok::Semicolon)) {
    if (startsType()) {
      localDeclaration();
    } else {
      Item init = expression();
      discard(init);
      expect(Tok::Semicolon);
    }
  }
  std::vector<Token> condition = captureUntil(Tok::Semicolon);
  std::vector<Token> step = captureUntil(Tok::RParen);
  int32_t toTest = condition.empty() ? kNoChain : code_.jumpForward(Jmp, kNoChain);
  int32_t top = code_.here();
  loops_.push_back({false, depth_, kNoChain, kNoChain});
  statement();
  LoopContext loop = loops_.back();
  loops_.pop_back();
  code_.fixChainHere(loop.continueChain);
  if (!step.empty()) {
    replay(std::move(step), Tok::RParen);
    Item s = expression();
    discard(s);
    expect(Tok::RParen);
  }
  code_.fixChainHere(toTest);
  if (condition.empty()) {
    code_.jumpTo(Jmp, top);
  } else {
    replay(std::move(condition), Tok::Semicolon);
    Item test = expression();
    expect(Tok::Semicolon);
    code_.fixChain(jumpTrue(test), top);
  }
  code_.fixChainHere(loop.breakChain);
  exitScope(true);
}

// The switch value is kept in a hidden local slot on top of the stack; each
// case label is a test that compares it with the label's constant and jumps
// to the next test when they differ. Code falling into a label jumps over
// its test. When no test is equal, the last one's failure jumps to the
// default label wherever it stands (or past the body).
void Parser::switchStatement() {
  Token where = cur_;
  advance();
  if (++switchNesting_ > kMaxSwitchNesting) errorAt(where, kMsgSwitchTooDeep);
  expect(Tok::LParen);
  Item value = expression();
  expect(Tok::RParen);
  if (value.type->kind == TypeKind::Struct || value.type->kind == TypeKind::Array ||
      value.type->kind == TypeKind::Void) {
    errorAt(where, kMsgConfusedExpression);
  }
  load(value);
  ++depth_;
  loops_.push_back({true, depth_, kNoChain, kNoChain});

  expect(Tok::LBrace);
  int32_t nextTest = kNoChain;
  int32_t defaultAt = -1;
  bool labelSeen = false;
  while (cur_.kind != Tok::RBrace) {
    if (cur_.kind == Tok::End) error(kMsgUnexpectedEnd);
    if (cur_.kind == Tok::KwCase) {
      Token label = cur_;
      advance();
      Item k = conditional();
      if (k.mode != Mode::Const) errorAt(label, kMsgCaseNotConstant);
      expect(Tok::Colon);
      int32_t skipTest = labelSeen ? code_.jumpForward(Jmp, kNoChain) : kNoChain;
      code_.fixChainHere(nextTest);
      code_.emit(DupTop, 1);
      emitConstant(k.value);
      code_.emit(Eq);
      nextTest = code_.jumpForward(JmpZ, kNoChain);
      code_.fixChainHere(skipTest);
      labelSeen = true;
      continue;
    }
    if (cur_.kind == Tok::KwDefault) {
      if (defaultAt >= 0) error(kMsgMultipleDefault);
      advance();
      expect(Tok::Colon);
      // Execution starts at the tests, never in a default that comes
      // first: the way in jumps to the first case label's test (or, with
      // no case label, back to the default at the end).
      if (!labelSeen) nextTest = code_.jumpForward(Jmp, kNoChain);
      defaultAt = code_.here();
      labelSeen = true;
      continue;
    }
    if (!labelSeen) error(kMsgSyntaxError);  // code before the first label never runs
    statement();
  }
  advance();
  if (defaultAt >= 0) code_.fixChain(nextTest, defaultAt);
  else code_.fixChainHere(nextTest);
  LoopContext context = loops_.back();
  loops_.pop_back();
  code_.fixChainHere(context.breakChain);
  code_.emit(Pop);  // the switch value
  --depth_;
  --switchNesting_;
}

bool Parser::returnStatement() {
  Token where = cur_;
  advance();
  const Type* result = function_->signature()->result;
  if (cur_.kind == Tok::Semicolon) {
    if (result->kind != TypeKind::Void) errorAt(where, kMsgExpressionRequired);
    advance();
    code_.emit(SetRet0);
    emitReturn();
    return true;
  }
  // A void function returns no value: the ";" belongs right after return.
  if (result->kind == TypeKind::Void) error(kMsgExpectedToken, formatMessage(kMsgExpectedToken, {u";"}));
  Item value = expression();
  loadAs(value, result, where);
  code_.emit(SetRet, result->cells);
  expect(Tok::Semicolon);
  emitReturn();
  return true;
}

void Parser::emitReturn() {
  code_.emitPop(depth_);
  code_.emit(UnLink);
  code_.emit(Ret, function_->paramCells);
}

void Parser::defaultReturn() {
  const Type* result = function_->signature()->result;
  if (result->kind == TypeKind::Void) {
    code_.emit(SetRet0);
  } else {
    pushZero(result);
    code_.emit(SetRet, result->cells);
  }
  emitReturn();
}

void Parser::breakStatement() {
  Token where = cur_;
  advance();
  if (loops_.empty()) errorAt(where, kMsgBreakOutside);
  LoopContext& target = loops_.back();
  code_.emitPop(depth_ - target.depth);
  target.breakChain = code_.jumpForward(Jmp, target.breakChain);
  expect(Tok::Semicolon);
}

void Parser::continueStatement() {
  Token where = cur_;
  advance();
  LoopContext* target = nullptr;
  for (size_t i = loops_.size(); i-- > 0;) {
    if (!loops_[i].isSwitch) {
      target = &loops_[i];
      break;
    }
  }
  if (!target) errorAt(where, kMsgContinueOutside);
  code_.emitPop(depth_ - target->depth);
  target->continueChain = code_.jumpForward(Jmp, target->continueChain);
  expect(Tok::Semicolon);
}

void Parser::expressionStatement() {
  Item item = expression();
  discard(item);
  expect(Tok::Semicolon);
}

}  // namespace vantic::compiler
