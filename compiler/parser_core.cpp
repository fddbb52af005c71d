// Tokens, names, directives, and the program as a whole.
#include <algorithm>

#include "compiler/builtin_index.h"
#include "compiler/memory_advice.h"
#include "compiler/messages.h"
#include "compiler/parser.h"
#include "vm/ref_string.h"

namespace vantic::compiler {
namespace {

// enterNesting reports a confused expression once nesting_ passes this value, which bounds the
// recursion depth of the descent parser.
constexpr int kMaxNesting = 200;
// Built-ins are called with library number 0 and real libraries are numbered from 1, so the
// image's library list starts with this entry before the real names.
constexpr std::u16string_view kPlaceholderLibrary = u"vantic-builtins";

// A source file as the line table names it: relative to the main file's
// folder when it lies inside it, so that the applet does not carry the
// build machine's folders.
std::u16string lineTableName(const std::string& mainPath, const std::string& path) {
  // This is a plain prefix match. The path must be strictly longer than the folder, so the folder
  // itself never becomes an empty name, and a main path with no folder keeps every path unchanged.
  std::string folder = directoryOf(mainPath);
  if (!folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0) {
    return utf16FromUtf8(path.substr(folder.size()));
  }
  return utf16FromUtf8(path);
}

}  // namespace

// The preprocessor gets this parser as its DirectiveHandler, so onLibrary, onResource and
// onWindowMode run from inside pre_.next(). files_ is declared before pre_, so it is ready when
// pre_ is built.
Parser::Parser(SourceFiles& files, BuildListener* listener)
    : files_(files), listener_(listener), pre_(files, *this) {}

// ---------------------------------------------------------------- tokens

void Parser::advance() {
  // Code emitted from here on belongs to the token just read.
  code_.setSource(cur_.file, cur_.line);
  // The outgoing token's position is what expect uses to place a missing ";" report.
  prevFile_ = cur_.file;
  prevLine_ = cur_.line;
  // Tokens queued by peek or replay are served before new tokens from the preprocessor, in the
  // order they were queued.
  if (!ahead_.empty()) {
    cur_ = ahead_.front();
    ahead_.erase(ahead_.begin());
    return;
  }
  cur_ = pre_.next();
}

const Token& Parser::peek() {
  // One token of lookahead: the preprocessor is read only when nothing is queued, and the returned
  // token is the one the next advance makes current.
  if (ahead_.empty()) ahead_.push_back(pre_.next());
  return ahead_.front();
}

bool Parser::accept(Tok kind) {
  if (cur_.kind != kind) return false;
  advance();
  return true;
}

void Parser::expect(Tok kind) {
  if (cur_.kind == kind) {
    advance();
    return;
  }
  // At end of input the report is an unexpected end rather than the expected token.
  if (cur_.kind == Tok::End) error(kMsgUnexpectedEnd);
  std::u16string text = formatMessage(kMsgExpectedToken, {tokenSpelling(kind)});
  // A statement's ";" is missing at the end of the line before the next token.
  if (kind == Tok::Semicolon && prevLine_ > 0 && (prevFile_ != cur_.file || prevLine_ < cur_.line)) {
    Token end;
    end.file = prevFile_;
    end.line = prevLine_;
    errorAt(end, kMsgExpectedToken, std::move(text));
  }
  error(kMsgExpectedToken, std::move(text));
}

Token Parser::expectIdentifier() {
  if (cur_.kind != Tok::Identifier) {
    if (cur_.kind == Tok::End) error(kMsgUnexpectedEnd);
    error(kMsgMissingIdentifier);
  }
  Token name = cur_;
  advance();
  return name;
}

// Collects tokens up to the first `end` at bracket depth 0 and consumes that end token without
// returning it. Example: with end Comma, "f(a, b), c" yields f ( a , b ), because the inner comma
// sits at depth 1. Any closing bracket lowers the depth, and one met at depth 0 is an error.
std::vector<Token> Parser::captureUntil(Tok end) {
  std::vector<Token> tokens;
  int depth = 0;
  while (true) {
    if (cur_.kind == Tok::End) error(kMsgUnexpectedEnd);
    if (depth == 0 && cur_.kind == end) break;
    switch (cur_.kind) {
      case Tok::LParen:
      case Tok::LBracket:
      case Tok::LBrace: ++depth; break;
      case Tok::RParen:
      case Tok::RBracket:
      case Tok::RBrace:
        if (depth == 0) error(kMsgExpectedToken, formatMessage(kMsgExpectedToken, {tokenSpelling(end)}));
        --depth;
        break;
      default: break;
    }
    tokens.push_back(cur_);
    advance();
  }
  advance();  // the end token
  return tokens;
}

// The tokens go back through the preprocessor followed by the sentinel, then the current token and
// any lookahead. Parsing the replayed tokens up to the sentinel therefore resumes exactly where
// the parser was. The sentinel borrows the last replayed token's position for messages.
void Parser::replay(std::vector<Token> tokens, Tok sentinel) {
  Token end;
  end.kind = sentinel;
  end.file = tokens.empty() ? cur_.file : tokens.back().file;
  end.line = tokens.empty() ? cur_.line : tokens.back().line;
  tokens.push_back(end);
  tokens.push_back(cur_);
  for (const Token& t : ahead_) tokens.push_back(t);
  ahead_.clear();
  pre_.pushBack(std::move(tokens));
  // This makes the first replayed token current, or the sentinel when none were given.
  advance();
}

void Parser::error(int32_t id, std::u16string text) { errorAt(cur_, id, std::move(text)); }

// Every parse error goes through the preprocessor's failAt. Callers depend on it not returning,
// because errorAt is declared noreturn.
void Parser::errorAt(const Token& where, int32_t id, std::u16string text) {
  pre_.failAt(where, id, std::move(text));
}

void Parser::enterNesting() {
  if (++nesting_ > kMaxNesting) error(kMsgConfusedExpression);
}

// ---------------------------------------------------------------- directives

void Parser::onLibrary(const Token& where, std::u16string_view library,
                       const std::vector<LibraryBinding>& functions) {
  // Library names are kept unique: a repeated #library reuses its number and continues that
  // library's function numbering.
  auto found = std::find(libraries_.begin(), libraries_.end(), library);
  size_t index = size_t(found - libraries_.begin());
  if (found == libraries_.end()) {
    // At most 255 names are allowed, so library numbers run from 1 to 255.
    if (libraries_.size() >= 255) errorAt(where, kMsgOutOfMemory);
    libraries_.emplace_back(library);
    nextLibraryFunction_.push_back(0);
  }
  for (const LibraryBinding& binding : functions) {
    const Symbol* symbol = findGlobal(binding.name.text);
    if (!symbol || symbol->kind != SymbolKind::Function) {
      errorAt(where, kMsgPrototypeFirst, formatMessage(kMsgPrototypeFirst, {binding.name.text}));
    }
    Function* fn = symbol->function;
    // A prototype can be bound only once, and never after it has a body or has been called, since
    // earlier calls were emitted as DirectCall fixups.
    if (fn->defined || fn->library != 0 || fn->used) {
      errorAt(where, kMsgFunctionRedefined, formatMessage(kMsgFunctionRedefined, {binding.name.text}));
    }
    // A library receives one value per argument: no structures.
    const Signature* sig = fn->signature();
    bool oneCellEach = sig->result->kind == TypeKind::Void || sig->result->isSingleCell();
    for (const Type* p : sig->params) oneCellEach = oneCellEach && p->isSingleCell();
    if (!oneCellEach) errorAt(where, kMsgDeclarationSyntax);
    // An explicit number also moves the counter on. Example: bindings -1, 5, -1 in a new library
    // get 0, 5 and 6.
    int32_t number = binding.number >= 0 ? binding.number : nextLibraryFunction_[index];
    if (number > 0xFFFF) errorAt(where, kMsgExpectedConstant);
    nextLibraryFunction_[index] = number + 1;
    // fn->library is the index plus one; 0 is kept for compiled functions.
    fn->library = int32_t(index) + 1;
    fn->libraryFunction = number;
  }
}

void Parser::onResource(const Token& where, int32_t id, const std::string& path) {
  // For a reused id the message names the path that claimed the id first, held in resourcePaths_
  // at the same index.
  for (size_t i = 0; i < resources_.size(); ++i) {
    if (resources_[i].id == id) {
      errorAt(where, kMsgResourceIdDuplicate, formatMessage(kMsgResourceIdDuplicate, {utf16FromUtf8(resourcePaths_[i])}));
    }
  }
  std::string bytes;
  // The file is read through the same SourceFiles as the source, and its whole contents become the
  // resource data.
  if (!files_.read(path, bytes)) {
    errorAt(where, kMsgResourceMissing, formatMessage(kMsgResourceMissing, {utf16FromUtf8(path)}));
  }
  ResourceEntry entry;
  entry.id = id;
  entry.data.assign(bytes.begin(), bytes.end());
  resources_.push_back(std::move(entry));
  resourcePaths_.push_back(path);
}

// When several directives set the window mode, the last one wins.
void Parser::onWindowMode(const Token&, int32_t mode) { windowMode_ = mode; }

// ---------------------------------------------------------------- names

const Symbol* Parser::findGlobal(std::u16string_view name) const {
  auto it = globals_.find(name);
  return it == globals_.end() ? nullptr : &it->second;
}

const Variable* Parser::findLocal(std::u16string_view name) const {
  // The search runs from the newest local back, so an inner scope's declaration shadows an outer
  // one.
  for (size_t i = locals_.size(); i-- > 0;) {
    if (locals_[i].first == name) return &locals_[i].second;
  }
  return nullptr;
}

void Parser::declareGlobalName(const Token& name, Symbol symbol) {
  // A global may reuse neither a built-in's name nor another global's; the message depends on
  // whether the new symbol is a function.
  if (findBuiltin(name.text) || globals_.count(name.text)) {
    int32_t id = symbol.kind == SymbolKind::Function ? kMsgFunctionRedefined : kMsgDuplicateGlobal;
    errorAt(name, id, formatMessage(id, {name.text}));
  }
  globals_.emplace(name.text, std::move(symbol));
}

void Parser::declareLocal(const Token& name, const Type* type, int32_t slot) {
  // Duplicates are checked only within the current scope, so names from outer scopes may be
  // shadowed. Built-in names are refused everywhere.
  size_t scopeStart = scopeStarts_.empty() ? 0 : scopeStarts_.back();
  for (size_t i = scopeStart; i < locals_.size(); ++i) {
    if (locals_[i].first == name.text) {
      errorAt(name, kMsgDuplicateLocal, formatMessage(kMsgDuplicateLocal, {name.text}));
    }
  }
  if (findBuiltin(name.text)) {
    errorAt(name, kMsgDuplicateLocal, formatMessage(kMsgDuplicateLocal, {name.text}));
  }
  Variable v;
  v.type = type;
  v.global = false;
  v.address = slot;
  locals_.emplace_back(name.text, v);
}

// The locals count and depth saved here are what exitScope restores.
void Parser::enterScope() {
  scopeStarts_.push_back(locals_.size());
  scopeDepths_.push_back(depth_);
}

void Parser::exitScope(bool emitPops) {
  locals_.resize(scopeStarts_.back());
  scopeStarts_.pop_back();
  int32_t before = scopeDepths_.back();
  scopeDepths_.pop_back();
  // With emitPops, the cells pushed since enterScope are popped; either way depth_ returns to its
  // value at scope entry.
  if (emitPops) code_.emitPop(depth_ - before);
  depth_ = before;
}

// ---------------------------------------------------------------- program

BuildOutput Parser::compile(const std::string& path, std::u16string_view entry, const std::u16string* text) {
  // With text given, the source comes from memory while path still names it for messages and the
  // line table.
  if (text) {
    pre_.openText(path, *text);
  } else {
    pre_.openMain(path);
  }
  // About one instruction per four characters of source: reserving that
  // much saves growing the code vector many times over for large programs.
  code_.code().reserve(pre_.mainTextSize() / 4 + 64);
  // The capacity is converted to bytes so that the whole reserved vector is advised.
  adviseLargeBuffer(code_.code().data(), code_.code().capacity() * sizeof(Instruction));
  // The program starts by calling the entry function; its result is dropped
  // and the machine halts when it returns.
  entryCall_ = code_.emit(DirectCall, 0);
  code_.emit(Pop);
  code_.emit(Halt);
  // This loads the first token into cur_.
  advance();
  program();
  finish(entry);

  BuildOutput out;
  AppletImage& image = out.image;
  image.header.windowMode = windowMode_;
  image.code = std::move(code_.code());
  image.strings = std::move(code_.strings());
  // This runs after finish, so function addresses in global initialisers are already filled in.
  buildGlobalBlocks();
  image.globals = std::move(globalBlocks_);
  if (!libraries_.empty()) {
    // The first entry stands for the built-in table and is never loaded.
    image.libraries.push_back({std::u16string(kPlaceholderLibrary), false});
    for (const std::u16string& name : libraries_) image.libraries.push_back({name, true});
  }
  image.resources = std::move(resources_);
  LineTable& lines = code_.lines();
  // File names are added in the preprocessor's file-number order, so the numbers stored with lines
  // match.
  if (!lines.empty()) {
    for (size_t f = 0; f < pre_.fileCount(); ++f) lines.addFile(lineTableName(path, pre_.filePath(uint16_t(f))));
    image.resources.push_back({kLineTableResourceId, lines.encode()});
  }
  out.warnings = pre_.takeWarnings();
  return out;
}

void Parser::program() {
  while (cur_.kind != Tok::End) topLevelDeclaration();
}

void Parser::finish(std::u16string_view entry) {
  // Only functions that are called, have no body and have no library are errors, reported at their
  // first call. Prototypes that are never called are allowed.
  for (const auto& fn : functions_) {
    if (fn->used && !fn->defined && fn->library == 0) {
      errorAt(fn->firstUse, kMsgFunctionNotDefined, formatMessage(kMsgFunctionNotDefined, {fn->name}));
    }
  }
  const Symbol* main = findGlobal(entry);
  // The entry must be a defined compiled function that takes no parameter cells.
  if (!main || main->kind != SymbolKind::Function || !main->function->defined ||
      main->function->paramCells != 0) {
    Token end;
    end.file = 0;
    end.line = pre_.mainLastLine();
    errorAt(end, kMsgNoEntryFunction);
  }
  code_.code()[size_t(entryCall_)].operand.i = main->function->start;
  for (const auto& fn : functions_) {
    if (!fn->defined) continue;
    // Initialiser cells that hold a function's address get its start now that every body has been
    // placed.
    for (auto [global, cell] : fn->dataFixups) {
      globalData_[global].initial[cell].value = Value::ofInt(fn->start);
    }
  }
}

void Parser::buildGlobalBlocks() {
  // Arrays are blocks of N fields by M elements; runs of other variables
  // share one block of one element. Addresses only depend on the order and
  // sizes, so the grouping does not move any variable.
  std::vector<GlobalBlock>& blocks = globalBlocks_;
  GlobalBlock* run = nullptr;
  // cellsBefore is the variable's first cell within the block, and variables without an
  // initialiser add nothing.
  auto appendInitialisers = [](GlobalBlock& block, int64_t cellsBefore, const GlobalVariable& g) {
    if (g.initial.empty()) return;
    // Cells between the last initialised one and this variable get their
    // field's zero so that the initialised cells land at the right place.
    while (int64_t(block.initialisers.size()) < cellsBefore) {
      size_t cell = block.initialisers.size();
      GlobalInitialiser zero;
      zero.type = block.fieldTypes[cell % block.fieldTypes.size()];
      zero.value = Value::zeroOf(zero.type);
      block.initialisers.push_back(std::move(zero));
    }
    size_t last = g.initial.size();
    while (last > 0 && g.initial[last - 1].type == kUninitialised) --last;
    for (size_t i = 0; i < last; ++i) {
      GlobalInitialiser init = g.initial[i];
      if (init.type == kUninitialised) {
        // The field type is chosen by position modulo the field count. For an array of {int,
        // float} elements, cell 3 takes fieldTypes[1].
        init.type = block.fieldTypes[(size_t(cellsBefore) + i) % block.fieldTypes.size()];
        init.value = Value::zeroOf(init.type);
      }
      block.initialisers.push_back(std::move(init));
    }
  };
  for (const GlobalVariable& g : globalData_) {
    const Type* t = g.type;
    if (t->kind == TypeKind::Array) {
      const Type* element = t;
      int64_t count = 1;
      // Nested arrays are flattened: int a[3][4] gives 12 elements of one field.
      while (element->kind == TypeKind::Array) {
        count *= element->length;
        element = element->element;
      }
      GlobalBlock block;
      block.fields = element->cells;
      block.elements = int32_t(count);
      appendCellTypes(element, block.fieldTypes);
      // A zero-cell element produces no block, and the current run is not ended.
      if (block.fields == 0) continue;
      // For an initialiser, field types repeat per element.
      appendInitialisers(block, 0, g);
      blocks.push_back(std::move(block));
      // An array block ends the run, so the next non-array variable starts a new block.
      run = nullptr;
      continue;
    }
    if (!run) {
      blocks.emplace_back();
      run = &blocks.back();
      run->elements = 1;
    }
    int64_t before = run->fields;
    appendCellTypes(t, run->fieldTypes);
    // fields counts all cells of the run so far, which is the next variable's offset.
    run->fields = int32_t(run->fieldTypes.size());
    appendInitialisers(*run, before, g);
  }
}

}  // namespace vantic::compiler
