// The compiler proper: a single-pass recursive-descent parser that emits the
// applet's code as it reads the source.
//
// Expressions are compiled through items (the operand descriptors of a
// classic one-pass compiler): an item says where a value is (a constant not
// yet emitted, a global cell, a frame slot, an address on the stack, a value
// on the stack, or a condition with pending jumps), so that constants fold,
// variables are loaded only when needed, and addresses are taken only for
// stores.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "builtins/catalog/catalog.h"
#include "compiler/code_buffer.h"
#include "compiler/diagnostic.h"
#include "compiler/preprocessor.h"
#include "compiler/types.h"
#include "vm/applet_format.h"

namespace vantic::compiler {

struct Variable {
  const Type* type = nullptr;
  bool global = false;
  int32_t address = 0;  // global: cell address; local: frame slot
};

struct Function {
  std::u16string_view name;
  const Type* type = nullptr;  // a function type: its signature
  int32_t paramCells = 0;
  bool defined = false;
  int32_t start = -1;          // instruction number of its Link
  int32_t library = 0;         // extension library number; 0 for compiled code
  int32_t libraryFunction = 0;
  std::vector<int32_t> codeFixups;                     // operands that become `start`
  std::vector<std::pair<size_t, size_t>> dataFixups;   // (global, cell) initialisers
  Token firstUse;
  bool used = false;

  const Signature* signature() const { return type->signature; }
};

enum class SymbolKind : uint8_t { Variable, Function, Struct };

struct Symbol {
  SymbolKind kind = SymbolKind::Variable;
  Variable variable;
  Function* function = nullptr;
  StructDef* record = nullptr;
};

// Type code of an initialiser cell that the source left out (it gets its
// field's zero when cells after it are initialised).
constexpr uint8_t kUninitialised = 0xFF;

struct GlobalVariable {
  int32_t address = 0;
  const Type* type = nullptr;
  // The initialised cells from the first on, kUninitialised where skipped;
  // empty without an initialiser.
  std::vector<GlobalInitialiser> initial;
};

// Collects a global's initialiser cells; cells left out at the end cost
// nothing.
struct InitialiserCells {
  std::vector<GlobalInitialiser> cells;
  int64_t pending = 0;  // left-out cells not written yet

  void skip(int64_t count) { pending += count; }
  void put(GlobalInitialiser init) {
    for (; pending > 0; --pending) cells.push_back({kUninitialised, Value()});
    cells.push_back(std::move(init));
  }
  int64_t size() const { return int64_t(cells.size()) + pending; }
};

enum class Mode : uint8_t {
  Const,     // `value`, nothing emitted yet
  Global,    // cell at `address`
  Local,     // frame slot `address`
  Indirect,  // its address is on the stack
  Stack,     // its value is on the stack
  Cond,      // a truth value on the stack, plus jumps already taken
  Function,  // a compiled or library function, not called yet
  Builtin,   // a built-in, not called yet
};

struct Item {
  Mode mode = Mode::Stack;
  const Type* type = nullptr;
  Value value;                          // Const
  int32_t address = 0;                  // Global, Local
  Function* function = nullptr;         // Function
  const catalog::Row* builtin = nullptr;
  Token name;                           // Function, Builtin: for messages
  int32_t trueChain = kNoChain;         // Cond: jumps taken when true
  int32_t falseChain = kNoChain;        // Cond: jumps taken when false
  bool negate = false;                  // Cond: the value on the stack is inverted
  bool isBool = false;                  // the value on the stack is 0 or 1
  // A part of a structure that a call left on the stack: the structure's
  // cells (0: the item is not such a part); `address` is the part's first
  // cell among them. Loading it keeps the part's cells and drops the rest.
  int32_t stackCells = 0;

  bool isLvalue() const { return mode == Mode::Global || mode == Mode::Local || mode == Mode::Indirect; }
};

struct LoopContext {
  bool isSwitch = false;
  int32_t depth = 0;  // local cells live at the target
  int32_t breakChain = kNoChain;
  int32_t continueChain = kNoChain;
};

struct BuildOutput {
  AppletImage image;
  std::vector<Diagnostic> warnings;
};

class Parser : private DirectiveHandler {
 public:
  Parser(SourceFiles& files, BuildListener* listener);

  // Compiles the program whose main file is `path` (read through the file
  // source, or taken from `text` when given). Throws CompileError at the
  // first error.
  BuildOutput compile(const std::string& path, std::u16string_view entry, const std::u16string* text);

 private:
  // ---- tokens (parser_core.cpp)
  void advance();
  const Token& peek();
  bool accept(Tok kind);
  void expect(Tok kind);
  Token expectIdentifier();
  std::vector<Token> captureUntil(Tok end);
  void replay(std::vector<Token> tokens, Tok sentinel);
  [[noreturn]] void error(int32_t id, std::u16string text = {});
  [[noreturn]] void errorAt(const Token& where, int32_t id, std::u16string text = {});
  void enterNesting();
  void leaveNesting() { --nesting_; }

  // ---- directives (parser_core.cpp)
  void onLibrary(const Token& where, std::u16string_view library, const std::vector<LibraryBinding>& functions) override;
  void onResource(const Token& where, int32_t id, const std::string& path) override;
  void onWindowMode(const Token& where, int32_t mode) override;

  // ---- program (parser_core.cpp)
  void program();
  void finish(std::u16string_view entry);
  void buildGlobalBlocks();

  // ---- names (parser_core.cpp)
  const Symbol* findGlobal(std::u16string_view name) const;
  const Variable* findLocal(std::u16string_view name) const;
  void declareGlobalName(const Token& name, Symbol symbol);
  void declareLocal(const Token& name, const Type* type, int32_t slot);
  void enterScope();
  void exitScope(bool emitPops);

  // ---- declarations (parser_declarations.cpp)
  bool startsType();
  bool isStructName(std::u16string_view name) const;
  const Type* baseType();
  const Type* structReference(const Token& name);
  const Type* pointerStars(const Type* type);
  struct Declarator {
    Token name;
    const Type* type = nullptr;
    bool isFunction = false;
    bool unsizedArray = false;
    std::vector<Token> paramNames;
    std::vector<const Type*> paramTypes;
  };
  Declarator declarator(const Type* base, bool nameRequired);
  const Type* arrayDimensions(const Type* element, bool& unsized);
  void parameterList(Declarator& d, bool namesRequired);
  void parameterListBody(Declarator& d, bool namesRequired);
  const Type* functionPointerType(const Type* result);
  void structDefinition(const Token& name);
  void topLevelDeclaration();
  void functionDeclaration(Declarator& d);
  void functionBody(Function* fn, const Declarator& d);
  void globalVariable(Declarator& d);
  int64_t globalInitialiser(const Type* type, InitialiserCells& cells, size_t globalIndex);
  void localDeclaration();
  void localVariable(Declarator& d);
  int64_t pushInitialiser(const Type* type);
  void pushZero(const Type* type, int32_t count = 1);
  void pushZeroCells(const Type* type);

  // ---- statements (parser_statements.cpp)
  bool statement(bool allowDeclaration = false);
  bool block();
  bool ifStatement();
  void whileStatement();
  void doStatement();
  void forStatement();
  void switchStatement();
  bool returnStatement();
  void breakStatement();
  void continueStatement();
  void expressionStatement();
  void emitReturn();
  void defaultReturn();

  // ---- expressions (parser_expressions.cpp)
  Item expression();
  Item assignment();
  Item conditional();
  Item binary(int minPrecedence);
  Item logical(Item left, bool isAnd, int precedence, const Token& where);
  Item structComparison(Item left, bool equal, int precedence, const Token& where);
  Item arithmetic(const Item& left, Tok op, Item& right, CodeBuffer::Mark leftMark, bool leftConst,
                  const Token& where);
  const Type* arithmeticType(const Type* a, const Type* b);
  Item unary();
  Item postfix(Item item);
  Item primary();
  Item identifier(const Token& name);
  Item castOrParenthesis();
  Item sizeofExpression();
  Item index(Item base);
  Item member(Item base, bool throughPointer);
  Item dereference(Item pointer, const Token& where);
  Item addressOf(Item target, const Token& where);
  Item incrementDecrement(Item target, bool increment, bool prefix, const Token& where);
  Item assign(Item target, Tok op, const Token& where);
  Item constant(Value v, const Type* type, const Token& where);
  void emitStaticAddress(const Item& target);
  bool isTypeStart(const Token& t) const;

  // ---- item operations (parser_items.cpp)
  void load(Item& item);
  void loadAs(Item& item, const Type* target, const Token& where);
  void checkValue(const Item& item, const Token& where);
  void pushAddress(Item& item);
  void discard(Item& item);
  void keepStackPart(Item& item);
  void emitConstant(const Value& v);
  void emitConversion(const Type* from, const Type* to);
  void makeCond(Item& item);
  int32_t jumpFalse(Item& item);
  int32_t jumpTrue(Item& item);
  void emitFunctionStart(Function* fn);
  const Type* decay(const Type* type);
  bool convertible(const Type* from, const Type* to) const;

  // ---- calls (parser_calls.cpp)
  Item call(Item callee);
  void arguments(const std::vector<const Type*>& params);
  const Type* builtinType(char letter);
  Item resultItem(const Type* type, const Token& where);
  void markUsed(Function* fn, const Token& where);

  SourceFiles& files_;
  BuildListener* listener_;
  Preprocessor pre_;
  TypeTable types_;
  CodeBuffer code_;

  Token cur_;
  // Where the token before cur_ was: a missing ";" is reported on its line.
  uint16_t prevFile_ = 0;
  int32_t prevLine_ = 0;
  std::vector<Token> ahead_;
  int nesting_ = 0;

  // Names: global symbols by name; locals as a stack with scope starts.
  std::unordered_map<std::u16string_view, Symbol> globals_;
  std::unordered_set<std::u16string_view> structNames_;
  std::vector<std::pair<std::u16string_view, Variable>> locals_;
  std::vector<size_t> scopeStarts_;
  std::vector<int32_t> scopeDepths_;
  std::vector<std::unique_ptr<Function>> functions_;
  std::vector<GlobalVariable> globalData_;
  std::vector<GlobalBlock> globalBlocks_;
  int32_t nextGlobalAddress_ = 1;

  // The function being compiled.
  Function* function_ = nullptr;
  int32_t frameBase_ = 0;   // slot of the first local (parameters + 2)
  int32_t depth_ = 0;       // local cells currently on the stack
  std::vector<LoopContext> loops_;
  int switchNesting_ = 0;

  // Extension libraries by name, numbered from 1, and their next function
  // numbers; resources by identifier.
  std::vector<std::u16string> libraries_;
  std::vector<int32_t> nextLibraryFunction_;
  std::vector<ResourceEntry> resources_;
  std::vector<std::string> resourcePaths_;
  int32_t windowMode_ = 0;
  int32_t entryCall_ = 0;
};

}  // namespace vantic::compiler
