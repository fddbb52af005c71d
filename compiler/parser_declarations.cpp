// Types, declarators, structures, functions and variables.
#include <algorithm>

#include "compiler/builtin_index.h"
#include "compiler/messages.h"
#include "compiler/parser.h"

namespace vantic::compiler {
namespace {

// The largest number of cells one variable may take.
constexpr int64_t kMaxVariableCells = kMaxGlobalCells;
// Global memory ends where stack addresses begin; stay well below.
constexpr int64_t kMaxGlobalAddress = int64_t(1) << 28;

}  // namespace

bool Parser::startsType() { return isTypeStart(cur_); }

// A name counts as a structure only when it was recorded as one and no local variable of the same
// name hides it. In that case, an identifier naming a local is parsed as an expression, not as a
// type.
bool Parser::isStructName(std::u16string_view name) const {
  // Most names are not structures: the small set answers that quickly.
  if (structNames_.empty() || !structNames_.count(name)) return false;
  return !findLocal(name);
}

// Resolves a structure name through the globals. A declared but not yet defined structure is
// returned as well, so callers that need its size check `complete` themselves.
const Type* Parser::structReference(const Token& name) {
  const Symbol* s = findGlobal(name.text);
  if (!s || s->kind != SymbolKind::Struct) errorAt(name, kMsgUnknownType);
  return types_.structType(s->record);
}

// Keyword types fall through to the shared `advance()` at the end. The `struct name` and bare
// structure-name forms consume their own tokens and return early, so the trailing advance runs
// only for keywords. End of input gets its own message before the generic one.
const Type* Parser::baseType() {
  const Type* t = nullptr;
  switch (cur_.kind) {
    case Tok::KwInt: t = types_.intType(); break;
    case Tok::KwChar: t = types_.charType(); break;
    case Tok::KwFloat: t = types_.floatType(); break;
    case Tok::KwString: t = types_.stringType(); break;
    case Tok::KwVoid: t = types_.voidType(); break;
    case Tok::KwStruct: {
      advance();
      Token name = expectIdentifier();
      return structReference(name);
    }
    case Tok::Identifier: {
      Token name = cur_;
      advance();
      return structReference(name);
    }
    default:
      if (cur_.kind == Tok::End) error(kMsgUnexpectedEnd);
      error(kMsgExpectedType);
  }
  advance();
  return t;
}

// Each star wraps the type once, innermost first, so `int **` becomes pointer to (pointer to int).
const Type* Parser::pointerStars(const Type* type) {
  while (accept(Tok::Star)) type = types_.pointerTo(type);
  return type;
}

// Array sizes after a name: [N][M]... The first may be empty ([]), which the
// initialiser (or a parameter's decay to a pointer) resolves; its length is
// then 0.
const Type* Parser::arrayDimensions(const Type* element, bool& unsized) {
  // Dimensions are kept in text order; a 0 marks the empty first dimension.
  std::vector<int32_t> sizes;
  unsized = false;
  while (cur_.kind == Tok::LBracket) {
    Token where = cur_;
    advance();
    // Only the first bracket may be empty. A later `[]` falls through to `conditional()`, which
    // then meets the `]`.
    if (cur_.kind == Tok::RBracket && sizes.empty()) {
      unsized = true;
      sizes.push_back(0);
      advance();
      continue;
    }
    // The size is parsed at conditional level, so it cannot contain a comma or an assignment. It
    // must fold to an int or char constant greater than zero.
    Item size = conditional();
    if (size.mode != Mode::Const || size.value.type() == vtString || size.value.type() == vtFloat ||
        size.value.asInt() <= 0) {
      errorAt(where, kMsgExpectedConstant);
    }
    sizes.push_back(size.value.type() == vtChar ? size.value.asChar() : size.value.asInt());
    expect(Tok::RBracket);
  }
  const Type* t = element;
  // The type is built from the last dimension outward. For `int a[2][3]`, `arrayOf(int, 3)` is
  // made first and then `arrayOf(that, 2)`, so `a[i]` is a row of three elements.
  for (size_t i = sizes.size(); i-- > 0;) {
    if (element->kind == TypeKind::Struct && !element->record->complete) error(kMsgUnknownType);
    // The product is taken in 64 bits, and an unsized dimension counts as 1. A huge row times a
    // huge count is therefore compared before it can wrap.
    if (int64_t(t->cells) * std::max<int64_t>(sizes[i], 1) > kMaxVariableCells) error(kMsgExpectedConstant);
    t = types_.arrayOf(t, sizes[i]);
  }
  return t;
}

// The nesting counter is raised around each parameter list, so parameter lists nested inside
// function pointer parameters count as depth.
void Parser::parameterList(Declarator& d, bool namesRequired) {
  enterNesting();  // function pointer parameters nest parameter lists
  parameterListBody(d, namesRequired);
  leaveNesting();
}

void Parser::parameterListBody(Declarator& d, bool namesRequired) {
  expect(Tok::LParen);
  // Both `()` and `(void)` give no parameters. `void` is taken as the empty marker only when `)`
  // follows at once, so `void *p` is still read as a parameter.
  if (accept(Tok::RParen)) return;
  if (cur_.kind == Tok::KwVoid && peek().kind == Tok::RParen) {
    advance();
    advance();
    return;
  }
  while (true) {
    if (!startsType()) {
      if (cur_.kind == Tok::End) error(kMsgUnexpectedEnd);
      error(kMsgExpectedType);
    }
    const Type* base = baseType();
    // Parameter names are optional here; `functionBody` insists on them only when a body follows.
    Declarator p = declarator(base, namesRequired);
    if (p.isFunction) errorAt(p.name, kMsgDeclarationSyntax);
    const Type* t = p.type;
    // Only the outermost array decays, so `int m[][4]` becomes a pointer to an array of 4 ints,
    // and the empty first size does no harm.
    if (t->kind == TypeKind::Array) t = types_.pointerTo(t->element);  // arrays are passed by address
    if (t->kind == TypeKind::Void) error(kMsgExpectedType);
    if (t->kind == TypeKind::Struct && !t->record->complete) error(kMsgUnknownType);
    // The count is checked before each push, which allows at most 255 parameters.
    if (d.paramTypes.size() >= 255) error(kMsgTooManyArguments);
    d.paramNames.push_back(p.name);
    d.paramTypes.push_back(t);
    if (accept(Tok::Comma)) continue;
    expect(Tok::RParen);
    return;
  }
}

// The result type passed in already carries any leading stars. Parameter names are optional here,
// and only the types go into the signature.
const Type* Parser::functionPointerType(const Type* result) {
  Declarator params;
  parameterList(params, false);
  Signature sig;
  sig.result = result;
  sig.params = std::move(params.paramTypes);
  return types_.functionType(std::move(sig));
}

// Reads pointer stars and then one of three shapes: a function pointer `(*name...)(params)`, a
// name followed by a parameter list (a function), or a name with optional array sizes.
Parser::Declarator Parser::declarator(const Type* base, bool nameRequired) {
  Declarator d;
  const Type* t = pointerStars(base);
  if (cur_.kind == Tok::LParen && peek().kind == Tok::Star) {
    // A function pointer: result (*name[N])(parameter types)
    advance();
    advance();
    if (cur_.kind == Tok::Identifier) {
      d.name = cur_;
      advance();
    } else if (nameRequired) {
      error(kMsgMissingIdentifier);
    }
    // The sizes come before the signature in the text but apply to the
    // function type, so read them as placeholders first.
    std::vector<Token> sizeTokens;
    // For `int (*t[3])(int)`, the tokens `[3]` are held back so the signature can be read first.
    // With no sizes, the `)` after the name closes the pointer part.
    if (cur_.kind == Tok::LBracket) sizeTokens = captureUntil(Tok::RParen);
    else expect(Tok::RParen);
    const Type* fn = functionPointerType(t);
    if (!sizeTokens.empty()) {
      // The held tokens are fed back, ending at a closing parenthesis. `arrayDimensions` wraps the
      // function type in the arrays, and `expect` consumes that parenthesis.
      replay(std::move(sizeTokens), Tok::RParen);
      d.type = arrayDimensions(fn, d.unsizedArray);
      expect(Tok::RParen);
    } else {
      d.type = fn;
    }
    return d;
  }
  if (cur_.kind == Tok::Identifier) {
    d.name = cur_;
    advance();
  } else if (nameRequired) {
    if (cur_.kind == Tok::End) error(kMsgUnexpectedEnd);
    error(kMsgMissingIdentifier);
  }
  // A parameter list makes a function only after a name. The type so far is the result type, since
  // function pointers returned above.
  if (cur_.kind == Tok::LParen && d.name.kind == Tok::Identifier) {
    d.isFunction = true;
    d.type = t;
    parameterList(d, false);
    return d;
  }
  d.type = arrayDimensions(t, d.unsizedArray);
  return d;
}

// Either introduces a structure or completes one that was only declared. An existing global of the
// same name must be an incomplete structure.
void Parser::structDefinition(const Token& name) {
  const Symbol* existing = findGlobal(name.text);
  StructDef* record = nullptr;
  if (existing) {
    if (existing->kind != SymbolKind::Struct || existing->record->complete) {
      errorAt(name, kMsgDuplicateGlobal, formatMessage(kMsgDuplicateGlobal, {name.text}));
    }
    record = existing->record;
  } else {
    record = types_.newStruct(name.text);
    Symbol s;
    s.kind = SymbolKind::Struct;
    s.record = record;
    declareGlobalName(name, s);
    // Recording the name lets later bare identifiers with this name start a type.
    structNames_.insert(name.text);
  }
  // `struct s;` leaves an incomplete record that a later definition fills in.
  if (accept(Tok::Semicolon)) return;  // declared now, defined later
  expect(Tok::LBrace);
  // `cells` is the running offset, so each field's offset is the total size of the fields before
  // it. For fields of 1, 3 and 1 cells, the offsets are 0, 1 and 4, and the size is 5.
  int64_t cells = 0;
  while (!accept(Tok::RBrace)) {
    if (!startsType()) {
      if (cur_.kind == Tok::End) error(kMsgUnexpectedEnd);
      error(kMsgExpectedType);
    }
    const Type* base = baseType();
    while (true) {
      Declarator d = declarator(base, true);
      const Type* t = d.type;
      // Fields cannot be functions, unsized arrays or void.
      if (d.isFunction || d.unsizedArray || t->kind == TypeKind::Void) errorAt(d.name, kMsgDeclarationSyntax);
      // A field of the structure's own type is refused, because the record only becomes complete
      // after the closing brace.
      if (t->kind == TypeKind::Struct && !t->record->complete) errorAt(d.name, kMsgUnknownType);
      if (record->field(d.name.text)) {
        errorAt(d.name, kMsgDuplicateLocal, formatMessage(kMsgDuplicateLocal, {d.name.text}));
      }
      record->fields.push_back({d.name.text, t, int32_t(cells)});
      cells += t->cells;
      // The limit is checked after the field is added, so the field that crosses it is the one
      // named in the error.
      if (cells > kMaxVariableCells) errorAt(d.name, kMsgExpectedConstant);
      if (accept(Tok::Comma)) continue;
      expect(Tok::Semicolon);
      break;
    }
  }
  if (record->fields.empty()) errorAt(name, kMsgDeclarationSyntax);
  record->cells = int32_t(cells);
  record->complete = true;
  // `complete` and `cells` must be set before this call for the refreshed size to be right.
  types_.structType(record);  // refreshes the type's size
  expect(Tok::Semicolon);
}

// Stray semicolons are skipped. After `struct name`, a `{` or `;` means a structure definition;
// anything else uses the structure as the base type of variables or a function.
void Parser::topLevelDeclaration() {
  if (accept(Tok::Semicolon)) return;
  const Type* base = nullptr;
  if (cur_.kind == Tok::KwStruct) {
    advance();
    Token name = expectIdentifier();
    if (cur_.kind == Tok::LBrace || cur_.kind == Tok::Semicolon) {
      structDefinition(name);
      return;
    }
    base = structReference(name);
  } else {
    // An identifier that is not a structure name is reported as an unknown type rather than as a
    // syntax error.
    if (!startsType()) error(cur_.kind == Tok::Identifier ? kMsgUnknownType : kMsgSyntaxError);
    base = baseType();
  }
  while (true) {
    Declarator d = declarator(base, true);
    // A function declarator ends the declaration, so `int f(), x;` does not go on to declare `x`.
    if (d.isFunction) {
      functionDeclaration(d);
      return;
    }
    globalVariable(d);
    if (accept(Tok::Comma)) continue;
    expect(Tok::Semicolon);
    return;
  }
}

// The first sighting of a name creates a Function, owned by `functions_` and registered as a
// global. Later sightings must match the parameter count, each parameter type and the result.
// Types are compared as pointers.
void Parser::functionDeclaration(Declarator& d) {
  const Type* result = d.type;
  if (result->kind == TypeKind::Array) errorAt(d.name, kMsgDeclarationSyntax);
  if (result->kind == TypeKind::Struct && !result->record->complete) errorAt(d.name, kMsgUnknownType);
  Signature sig;
  sig.result = result;
  sig.params = d.paramTypes;
  const Type* type = types_.functionType(std::move(sig));

  Function* fn = nullptr;
  if (const Symbol* existing = findGlobal(d.name.text)) {
    if (existing->kind != SymbolKind::Function) {
      errorAt(d.name, kMsgDuplicateGlobal, formatMessage(kMsgDuplicateGlobal, {d.name.text}));
    }
    fn = existing->function;
    const Signature* before = fn->signature();
    if (before->params.size() != d.paramTypes.size()) {
      errorAt(d.name, kMsgParameterCountDiffers, formatMessage(kMsgParameterCountDiffers, {d.name.text}));
    }
    for (size_t i = 0; i < d.paramTypes.size(); ++i) {
      if (before->params[i] != d.paramTypes[i]) {
        errorAt(d.name, kMsgParameterDiffers, formatMessage(kMsgParameterDiffers, {d.name.text, int32_t(i + 1)}));
      }
    }
    if (before->result != result) errorAt(d.name, kMsgDeclarationSyntax);
  } else {
    auto owned = std::make_unique<Function>();
    fn = owned.get();
    fn->name = d.name.text;
    fn->type = type;
    // The sum of the parameters' cells: parameters of 1 and 3 cells give `paramCells` 4.
    for (const Type* p : d.paramTypes) fn->paramCells += p->cells;
    functions_.push_back(std::move(owned));
    Symbol s;
    s.kind = SymbolKind::Function;
    s.function = fn;
    declareGlobalName(d.name, s);
  }
  if (accept(Tok::Semicolon)) return;  // a prototype
  if (cur_.kind != Tok::LBrace) {
    if (cur_.kind == Tok::End) error(kMsgUnexpectedEnd);
    error(kMsgFunctionBodyMissing);
  }
  // A body is accepted only once. A function with a nonzero `library` value cannot be given one.
  if (fn->defined || fn->library != 0) {
    errorAt(d.name, kMsgFunctionRedefined, formatMessage(kMsgFunctionRedefined, {d.name.text}));
  }
  functionBody(fn, d);
}

void Parser::functionBody(Function* fn, const Declarator& d) {
  for (const Token& p : d.paramNames) {
    // Names may be left out in a prototype, but every parameter needs one here.
    if (p.kind != Tok::Identifier) errorAt(d.name, kMsgMissingIdentifier);
  }
  fn->defined = true;
  fn->start = code_.here();
  code_.lines().addFunction(fn->start, std::u16string(fn->name));
  // Calls compiled before the body was known recorded their code positions. Their operands now
  // receive the start address.
  for (int32_t at : fn->codeFixups) code_.code()[size_t(at)].operand.i = fn->start;
  fn->codeFixups.clear();
  if (listener_) listener_->progress(formatMessage(kMsgFunctionProgress, {fn->name}));

  code_.emit(Link, fn->paramCells);
  code_.setFunctionBase(fn->start);
  function_ = fn;
  // Locals start after the parameter cells and two further cells. With two one-cell parameters,
  // the first local goes in slot 4.
  frameBase_ = fn->paramCells + 2;
  depth_ = 0;
  loops_.clear();

  // Parameters and the body's outermost declarations share one scope.
  enterScope();
  // Parameters take slots from 0 in declaration order, each advancing the slot by its own cell
  // count.
  int32_t slot = 0;
  for (size_t i = 0; i < d.paramNames.size(); ++i) {
    declareLocal(d.paramNames[i], d.paramTypes[i], slot);
    slot += d.paramTypes[i]->cells;
  }
  expect(Tok::LBrace);
  bool terminated = false;
  while (cur_.kind != Tok::RBrace) {
    if (cur_.kind == Tok::End) error(kMsgUnexpectedEnd);
    // Only the last statement's result counts. If it does not end the function, `defaultReturn`
    // emits a return.
    terminated = statement(true);
  }
  advance();
  if (!terminated) defaultReturn();
  exitScope(false);
  function_ = nullptr;
  code_.setFunctionBase(0);
}

// A global's name may not repeat a builtin or any other global. Addresses are handed out in order
// from `nextGlobalAddress_`, each advancing it by the variable's cells.
void Parser::globalVariable(Declarator& d) {
  const Type* type = d.type;
  if (type->kind == TypeKind::Void) errorAt(d.name, kMsgDeclarationSyntax);
  if (type->kind == TypeKind::Struct && !type->record->complete) errorAt(d.name, kMsgUnknownType);
  if (findBuiltin(d.name.text) || findGlobal(d.name.text)) {
    errorAt(d.name, kMsgDuplicateGlobal, formatMessage(kMsgDuplicateGlobal, {d.name.text}));
  }
  // The position the variable will take in `globalData_`. It lets a function address written into
  // one of its cells be found again.
  size_t index = globalData_.size();
  InitialiserCells cells;
  if (accept(Tok::Assign)) {
    int64_t count = globalInitialiser(type, cells, index);
    // An unsized array takes its length from the number of elements given: `int a[] = {1, 2, 3}`
    // has length 3.
    if (d.unsizedArray) type = types_.arrayOf(type->element, int32_t(count));
  } else if (d.unsizedArray) {
    errorAt(d.name, kMsgDeclarationSyntax);
  }
  // `int a[] = {}` would give a zero length, so it is refused.
  if (type->kind == TypeKind::Array && type->length == 0) errorAt(d.name, kMsgDeclarationSyntax);
  GlobalVariable g;
  g.address = nextGlobalAddress_;
  g.type = type;
  g.initial = std::move(cells.cells);
  nextGlobalAddress_ += type->cells;
  if (nextGlobalAddress_ > kMaxGlobalAddress) errorAt(d.name, kMsgOutOfMemory);
  globalData_.push_back(std::move(g));

  Symbol s;
  s.kind = SymbolKind::Variable;
  s.variable.type = type;
  s.variable.global = true;
  s.variable.address = globalData_.back().address;
  declareGlobalName(d.name, s);
}

// Fills cells depth first: braces for arrays and structures, and a constant or a function name for
// each single cell. Returns the number of elements at this level, which sizes an unsized array.
int64_t Parser::globalInitialiser(const Type* type, InitialiserCells& cells, size_t globalIndex) {
  Token where = cur_;
  if (type->kind == TypeKind::Array || type->kind == TypeKind::Struct) {
    if (cur_.kind != Tok::LBrace) error(kMsgDeclarationSyntax);
    advance();
    bool isArray = type->kind == TypeKind::Array;
    // An unsized array has limit 0, which means no cap. A structure is capped by its field count.
    int64_t limit = isArray ? type->length : int64_t(type->record->fields.size());
    int64_t count = 0;
    int64_t cellsDone = 0;
    while (cur_.kind != Tok::RBrace) {
      if (limit > 0 && count == limit) error(kMsgDeclarationSyntax);
      const Type* part = isArray ? type->element : type->record->fields[size_t(count)].type;
      if (cells.size() > kMaxVariableCells) error(kMsgExpectedConstant);
      globalInitialiser(part, cells, globalIndex);
      cellsDone += part->cells;
      ++count;
      // A trailing comma is accepted, because the loop condition sees the `}` that follows it.
      if (!accept(Tok::Comma)) break;
    }
    expect(Tok::RBrace);
    // Missing elements leave zero-initialised gaps: `int a[5] = {1, 2}` skips the cells of the
    // last three elements. An unsized array has no gap to fill.
    if (limit > 0) cells.skip(type->cells - cellsDone);
    return count;
  }
  // If parsing the value emits any code, the value was not a constant.
  CodeBuffer::Mark mark = code_.mark();
  Item item = assignment();
  if (code_.here() != mark.code) errorAt(where, kMsgDeclarationSyntax);  // not a constant
  // A global array's name stands for the address of its first element.
  if (item.mode == Mode::Global && item.type->kind == TypeKind::Array) item = addressOf(std::move(item), where);
  GlobalInitialiser init;
  init.type = cellTypeCode(type);
  // A user function's name can initialise a function pointer global of the same signature, or an
  // int global, with its start address.
  if (item.mode == Mode::Function && item.function->library == 0 &&
      (type->kind == TypeKind::Function || type->kind == TypeKind::Int)) {
    if (type->kind == TypeKind::Function && !sameSignature(type->signature, item.function->signature())) {
      errorAt(where, kMsgIllegalAssignment);
    }
    markUsed(item.function, where);
    init.value = Value::ofInt(item.function->start);
    // The function has no start address yet. The global and the cell index are queued in
    // `dataFixups` so that cell can be patched.
    if (!item.function->defined) item.function->dataFixups.emplace_back(globalIndex, size_t(cells.size()));
    cells.put(std::move(init));
    return 1;
  }
  // Anything else must be a constant for a one-cell target, converted to the target's cell type;
  // `float f = 1;` stores a float cell.
  if (item.mode != Mode::Const || !type->isSingleCell()) errorAt(where, kMsgDeclarationSyntax);
  init.value = item.value;
  convertTo(init.value, init.type);
  cells.put(std::move(init));
  return 1;
}

void Parser::localDeclaration() {
  const Type* base = nullptr;
  if (cur_.kind == Tok::KwStruct) {
    advance();
    Token name = expectIdentifier();
    // Structures are defined only at top level, so `struct name {` inside a function is refused
    // here.
    if (cur_.kind == Tok::LBrace) error(kMsgDeclarationSyntax);  // structures are defined at top level
    base = structReference(name);
  } else {
    base = baseType();
  }
  while (true) {
    Declarator d = declarator(base, true);
    if (d.isFunction) errorAt(d.name, kMsgDeclarationSyntax);
    localVariable(d);
    if (accept(Tok::Comma)) continue;
    expect(Tok::Semicolon);
    return;
  }
}

// The initialiser's pushed values become the variable's cells in place, so the slot is fixed
// first. For example, `frameBase_` 4 with `depth_` 2 gives slot 6, and `depth_` then grows by the
// variable's cells.
void Parser::localVariable(Declarator& d) {
  const Type* type = d.type;
  if (type->kind == TypeKind::Void) errorAt(d.name, kMsgDeclarationSyntax);
  if (type->kind == TypeKind::Struct && !type->record->complete) errorAt(d.name, kMsgUnknownType);
  int32_t slot = frameBase_ + depth_;
  if (accept(Tok::Assign)) {
    int64_t count = pushInitialiser(type);
    if (d.unsizedArray) type = types_.arrayOf(type->element, int32_t(count));
  } else {
    if (d.unsizedArray) errorAt(d.name, kMsgDeclarationSyntax);
    // Locals without an initialiser are zero-filled by pushing zeros.
    pushZero(type);
  }
  if (type->kind == TypeKind::Array && type->length == 0) errorAt(d.name, kMsgDeclarationSyntax);
  declareLocal(d.name, type, slot);
  depth_ += type->cells;
  if (depth_ > kMaxVariableCells) errorAt(d.name, kMsgOutOfMemory);
}

// Pushes every cell of the value in order. Arrays need braces. A structure takes either braces or
// a whole structure value, and missing trailing parts are padded with zeros.
int64_t Parser::pushInitialiser(const Type* type) {
  Token where = cur_;
  if (type->kind == TypeKind::Array) {
    if (cur_.kind != Tok::LBrace) error(kMsgDeclarationSyntax);
    advance();
    int64_t count = 0;
    while (cur_.kind != Tok::RBrace) {
      if (type->length > 0 && count == type->length) error(kMsgDeclarationSyntax);
      pushInitialiser(type->element);
      ++count;
      if (!accept(Tok::Comma)) break;
    }
    expect(Tok::RBrace);
    // `int a[4] = {7}` pushes 7 and then three zeros.
    if (type->length > count) pushZero(type->element, int32_t(type->length - count));
    return count;
  }
  if (type->kind == TypeKind::Struct && cur_.kind == Tok::LBrace) {
    advance();
    const auto& fields = type->record->fields;
    size_t done = 0;
    while (cur_.kind != Tok::RBrace) {
      if (done == fields.size()) error(kMsgDeclarationSyntax);
      pushInitialiser(fields[done].type);
      ++done;
      if (!accept(Tok::Comma)) break;
    }
    expect(Tok::RBrace);
    for (; done < fields.size(); ++done) pushZero(fields[done].type);
    return 1;
  }
  // A scalar, or a whole structure without braces, comes from an expression converted to the
  // target type.
  Item item = assignment();
  loadAs(item, type, where);
  return 1;
}

// Pushes `count` zero values of `type`. One value is built and then copied by duplication: for
// three 2-cell structures, two zero cells are pushed, followed by `CInt 2` and `DupTopBlock 2`.
void Parser::pushZero(const Type* type, int32_t count) {
  if (count <= 0) return;
  if (type->isSingleCell()) {
    emitConstant(Value::zeroOf(cellTypeCode(type)));
    if (count > 1) code_.emit(DupTop, count - 1);
    return;
  }
  pushZeroCells(type);
  if (count > 1) {
    code_.emit(CInt, type->cells);
    code_.emit(DupTopBlock, count - 1);
  }
}

// Arrays recurse through their elements; any other type is treated as a structure and zeroed field
// by field.
void Parser::pushZeroCells(const Type* type) {
  if (type->kind == TypeKind::Array) {
    pushZero(type->element, type->length);
    return;
  }
  for (const StructField& f : type->record->fields) pushZero(f.type);
}

}  // namespace vantic::compiler
