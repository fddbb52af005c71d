/*
 * Turns the main file and the files it includes into one token stream for the parser. next() reads
 * first from a stack of token lists (macro bodies and pushed-back tokens), then from a stack of
 * per-file lexers, where a '#' token hands the line to a directive handler. Each file source keeps
 * its own stack of conditional groups, and inactive groups are skipped through the lexer's
 * directive scanning. Files are owned through unique pointers in a deque and named by uint16_t
 * index, so each File's text stays at one address while files are added. Errors throw CompileError
 * through fail, while a repeated #define only adds a warning.
 */
#include "compiler/preprocessor.h"

#include <cstdlib>

#include "compiler/messages.h"
#include "vm/ref_string.h"

namespace vantic::compiler {

uint16_t Preprocessor::addFile(std::string path, std::u16string text) {
  // Indices must fit the uint16_t returned here, so at most 0xFFFF files (indices 0 to 0xFFFE) are
  // accepted; failAt throws, so nothing is added past that.
  if (files_list_.size() >= 0xFFFF) failAt(Token(), kMsgOutOfMemory);
  files_list_.push_back(std::make_unique<File>(File{std::move(path), std::move(text)}));
  return uint16_t(files_list_.size() - 1);
}

void Preprocessor::pushFile(uint16_t file, int depth) {
  FileSource source;
  // Each source gets its own lexer over its file's text, with this preprocessor passed as the
  // lexer's error sink.
  source.lexer = std::make_unique<Lexer>(files_list_[file]->text, file, *this);
  source.depth = depth;
  fileStack_.push_back(std::move(source));
}

void Preprocessor::openMain(const std::string& path) {
  std::string bytes;
  // A file that cannot be read is still added, so the diagnostic can name its path; fail throws,
  // so openText is not reached.
  if (!files_.read(path, bytes)) {
    uint16_t file = addFile(path, {});
    fail(kMsgCannotOpen, file, 0, formatMessage(kMsgCannotOpen, {utf16FromUtf8(path)}));
  }
  openText(path, decodeSource(bytes));
}

void Preprocessor::openText(const std::string& path, std::u16string text) {
  // Emptiness is taken before the text is moved into the file list.
  bool empty = text.empty();
  uint16_t file = addFile(path, std::move(text));
  if (empty) fail(kMsgEmptySource, file, 1, formatMessage(kMsgEmptySource));
  pushFile(file, 0);
}

int32_t Preprocessor::mainLastLine() const {
  if (files_list_.empty()) return 0;
  const std::u16string& text = files_list_[0]->text;
  // The count is newlines plus one, less one for a final newline. Example: "a\nb\n" gives 1 + 2 -
  // 1 = 2, while an empty text gives 1.
  int32_t lines = 1;
  for (char16_t c : text) lines += c == u'\n';
  if (!text.empty() && text.back() == u'\n') --lines;
  return lines;
}

void Preprocessor::fail(int32_t id, uint16_t file, int32_t line, std::u16string text) {
  Diagnostic d;
  d.id = id;
  // An index that is not in the list gives an empty path instead of a lookup past the end.
  d.file = file < files_list_.size() ? files_list_[file]->path : std::string();
  d.line = line;
  // An empty text falls back to the standard message for the id.
  d.text = text.empty() ? formatMessage(id) : std::move(text);
  throw CompileError(std::move(d));
}

void Preprocessor::failAt(const Token& where, int32_t id, std::u16string text) {
  Preprocessor::fail(id, where.file, where.line, std::move(text));
}

void Preprocessor::pushBack(std::vector<Token> tokens) {
  if (tokens.empty()) return;
  TokenList list;
  list.tokens = std::move(tokens);
  // Replayed tokens are not expanded a second time. The list goes on top, so it is read before any
  // macro body or file already in progress.
  list.expand = false;
  lists_.push_back(std::move(list));
}

Token Preprocessor::next() {
  while (true) {
    Token t;
    bool expand = true;
    if (!lists_.empty()) {
      TokenList& list = lists_.back();
      // A used-up list is popped and its macro may be expanded again, so a name used twice in a
      // row expands both times.
      if (list.next >= list.tokens.size()) {
        if (list.macro) list.macro->expanding = false;
        lists_.pop_back();
        continue;
      }
      t = list.tokens[list.next++];
      // Tokens take their list's flag: macro bodies expand further, replayed tokens do not.
      expand = list.expand;
    } else {
      t = nextFromFiles();
    }
    if (t.kind != Tok::Identifier || !expand || macros_.empty()) return t;
    auto it = macros_.find(t.text);
    // A macro whose body is being read yields its bare name, which stops #define A A, or two
    // macros naming each other, from looping.
    if (it == macros_.end() || it->second.expanding) return t;
    Macro& macro = it->second;
    // An empty body makes the name vanish, and the loop reads the next token instead.
    if (macro.body.empty()) continue;
    // At most 256 nested lists, which bounds chains of macros that name other macros.
    if (lists_.size() >= 256) failAt(t, kMsgOutOfMemory);
    TokenList list;
    // The body is copied, so a later #define of the same name does not change a list that is being
    // read.
    list.tokens = macro.body;
    for (Token& b : list.tokens) {  // errors point at the use, not the #define
      b.file = t.file;
      b.line = t.line;
    }
    list.macro = &macro;
    macro.expanding = true;
    lists_.push_back(std::move(list));
  }
}

Token Preprocessor::nextFromFiles() {
  while (!fileStack_.empty()) {
    FileSource& source = fileStack_.back();
    Token t = source.lexer->next();
    if (t.kind == Tok::Hash) {
      directive(source);
      continue;
    }
    if (t.kind != Tok::End) return t;
    // A file may not end inside a conditional group. The groups belong to this file alone, so an
    // included file cannot close a group of the file that includes it.
    if (!source.groups.empty()) failAt(t, kMsgUnexpectedEnd);
    if (fileStack_.size() == 1) return t;  // the main file's end is the end
    // An included file's end is not returned: reading goes on in the file that included it.
    fileStack_.pop_back();
  }
  // With no file opened there is nothing to read.
  return Token();
}

Token Preprocessor::directiveToken(FileSource& source) {
  return source.lexer->next();
}

void Preprocessor::expectLineEnd(FileSource& source, const Token& where) {
  Token t = directiveToken(source);
  // Either a line break or the end of the file ends a directive.
  if (t.kind != Tok::Newline && t.kind != Tok::End) failAt(where, kMsgSyntaxError);
}

void Preprocessor::directive(FileSource& source) {
  Lexer& lexer = *source.lexer;
  lexer.setDirectiveMode(true);
  Token name = lexer.next();
  if (name.kind == Tok::Newline || name.kind == Tok::End) {  // a lone '#'
    lexer.setDirectiveMode(false);
    return;
  }
  std::u16string_view word = name.text;
  if (word == u"include") {
    // doInclude may push a new file source, which can move the vector holding `source`, so neither
    // its lexer nor its groups are touched afterwards.
    doInclude(source, name);  // leaves directive mode itself
    return;
  }
  if (word == u"define") doDefine(source, name);
  else if (word == u"undef") doUndef(source, name);
  else if (word == u"ifdef") doIfdef(source, name, true);
  else if (word == u"ifndef") doIfdef(source, name, false);
  else if (word == u"else") doElse(source, name);
  else if (word == u"endif") doEndif(source, name);
  else if (word == u"library") doLibrary(source, name);
  else if (word == u"resource") doResource(source, name);
  else if (word == u"window") doWindow(source, name);
  else failAt(name, kMsgSyntaxError);
  // A directive may have switched a group off and skipped lines; it has
  // consumed its line either way.
  source.lexer->setDirectiveMode(false);
  // When #ifdef, #ifndef or #else has turned the group off, the skipped lines are consumed here,
  // before the next token is read.
  if (!groupActive(source)) skipInactive(source);
}

void Preprocessor::skipInactive(FileSource& source) {
  Lexer& lexer = *source.lexer;
  while (!groupActive(source)) {
    if (!lexer.skipToDirective()) return;  // the end of the file reports the open group
    lexer.setDirectiveMode(true);
    Token name = lexer.next();
    // 'else' comes back as a keyword token, so that kind is accepted along with identifiers; any
    // other token compares as no name.
    std::u16string_view word = name.kind == Tok::Identifier || name.kind == Tok::KwElse ? name.text : u"";
    if (word == u"ifdef" || word == u"ifndef") {
      // A group nested in skipped text starts off with parentActive false, so its #else cannot
      // turn it on, and its #endif pops it as usual.
      source.groups.push_back({false, false, false});
      lexer.skipRestOfLine();
    } else if (word == u"else") {
      doElse(source, name);
    } else if (word == u"endif") {
      doEndif(source, name);
    } else {
      // Any other directive in skipped text, #include and #define among them, is ignored along
      // with its line.
      lexer.skipRestOfLine();
    }
    lexer.setDirectiveMode(false);
  }
}

void Preprocessor::doInclude(FileSource& source, const Token& where) {
  // The name is read in the lexer's file-name mode, which is switched off again before any error
  // can be raised.
  source.lexer->expectFileName();
  Token file = directiveToken(source);
  source.lexer->expectFileName(false);
  if (file.kind != Tok::StringLiteral) failAt(where, kMsgIncludeNeedsFile);
  expectLineEnd(source, where);
  source.lexer->setDirectiveMode(false);
  std::u16string name = fileNameLiteral(file.text);
  if (name.empty()) failAt(where, kMsgIncludeNeedsFile);
  // Depth counts from 0 for the main file, so with kMaxIncludeDepth at 3 the chain main, a, b, c
  // is allowed and an #include in c fails.
  if (source.depth + 1 > kMaxIncludeDepth) failAt(where, kMsgIncludeTooDeep);
  // The name is resolved against the path of the file that holds the #include, not against the
  // main file.
  std::string path = resolveRelative(files_list_[where.file]->path, name);
  std::string bytes;
  if (!files_.read(path, bytes)) failAt(where, kMsgCannotOpen, formatMessage(kMsgCannotOpen, {utf16FromUtf8(path)}));
  int depth = source.depth + 1;
  uint16_t index = addFile(path, decodeSource(bytes));
  pushFile(index, depth);  // `source` may move: not used after this
}

void Preprocessor::doDefine(FileSource& source, const Token& where) {
  Token name = directiveToken(source);
  if (name.kind != Tok::Identifier) failAt(where, kMsgDefineNeedsName);
  std::vector<Token> body;
  Token t = directiveToken(source);
  // NAME( with no space between is a macro with parameters, which the
  // language does not have.
  if (t.kind == Tok::LParen && t.text.data() == name.text.data() + name.text.size()) {
    failAt(where, kMsgSyntaxError);
  }
  // The body runs to the end of the line and may be empty, in which case the name expands to
  // nothing.
  for (; t.kind != Tok::Newline && t.kind != Tok::End; t = directiveToken(source)) body.push_back(t);
  auto it = macros_.find(name.text);
  // A redefinition only warns, at the #define line, and replaces the body; the map keeps its first
  // key.
  if (it != macros_.end()) {
    Diagnostic w;
    w.id = kMsgDuplicateMacro;
    w.file = files_list_[where.file]->path;
    w.line = where.line;
    w.text = formatMessage(kMsgDuplicateMacro, {name.text});
    warnings_.push_back(std::move(w));
    it->second.body = std::move(body);
    return;
  }
  macros_[name.text].body = std::move(body);
}

void Preprocessor::doUndef(FileSource& source, const Token& where) {
  Token name = directiveToken(source);
  if (name.kind != Tok::Identifier) failAt(where, kMsgDefineNeedsName);
  expectLineEnd(source, where);
  auto it = macros_.find(name.text);
  // A macro marked as expanding is not erased, since a TokenList holds a pointer to it; an unknown
  // name is ignored.
  if (it != macros_.end() && !it->second.expanding) macros_.erase(it);
}

void Preprocessor::doIfdef(FileSource& source, const Token& where, bool wantDefined) {
  Token name = directiveToken(source);
  if (name.kind != Tok::Identifier) failAt(where, wantDefined ? kMsgIfdefNeedsName : kMsgIfndefNeedsName);
  expectLineEnd(source, where);
  bool parent = groupActive(source);
  bool defined = macros_.count(name.text) != 0;
  // A group is active only inside an active parent. Example: #ifndef X with X undefined gives
  // defined false, equal to wantDefined false, so the group is active.
  source.groups.push_back({parent, parent && defined == wantDefined, false});
}

void Preprocessor::doElse(FileSource& source, const Token& where) {
  // A second #else in the same group fails the same way as an #else with no group.
  if (source.groups.empty() || source.groups.back().elseSeen) failAt(where, kMsgElseWithoutIf);
  expectLineEnd(source, where);
  auto& group = source.groups.back();
  group.elseSeen = true;
  // The #else half is active only when the enclosing code is and the first half was not; inside a
  // skipped parent both halves stay off.
  group.active = group.parentActive && !group.active;
}

void Preprocessor::doEndif(FileSource& source, const Token& where) {
  if (source.groups.empty()) failAt(where, kMsgEndifWithoutIf);
  expectLineEnd(source, where);
  // directive() or skipInactive then checks the enclosing group, so reading resumes if that group
  // is active.
  source.groups.pop_back();
}

void Preprocessor::doLibrary(FileSource& source, const Token& where) {
  Token library = directiveToken(source);
  if (library.kind != Tok::StringLiteral) failAt(where, kMsgLibraryNeedsName);
  std::u16string name = decodeStringLiteral(library.text);
  if (name.empty()) failAt(where, kMsgLibraryNeedsName);
  std::vector<LibraryBinding> functions;
  Token t = directiveToken(source);
  while (t.kind != Tok::Newline && t.kind != Tok::End) {
    if (t.kind != Tok::Identifier) failAt(where, kMsgLibraryNeedsFunction);
    LibraryBinding binding;
    binding.name = t;
    t = directiveToken(source);
    // A function may take '=N' with N from 0 to 65535; without it the number stays -1, meaning the
    // one after the previous.
    if (t.kind == Tok::Assign) {
      Token number = directiveToken(source);
      if (number.kind != Tok::IntLiteral || number.intValue < 0 || number.intValue > 0xFFFF) {
        failAt(where, kMsgExpectedConstant);
      }
      binding.number = int32_t(number.intValue);
      t = directiveToken(source);
    }
    // Commas between functions are optional: "lib_add lib_name=5" and "lib_add, lib_name=5" read
    // alike.
    if (t.kind == Tok::Comma) t = directiveToken(source);
    functions.push_back(binding);
  }
  if (functions.empty()) failAt(where, kMsgLibraryNeedsFunction);
  handler_.onLibrary(where, name, functions);
}

void Preprocessor::doResource(FileSource& source, const Token& where) {
  Token id = directiveToken(source);
  bool negative = false;
  // A leading minus is read so that a negative id reports a non-positive id rather than a syntax
  // error. Zero fails the same way, after the rest of the line has been checked.
  if (id.kind == Tok::Minus) {
    negative = true;
    id = directiveToken(source);
  }
  if (id.kind != Tok::IntLiteral) failAt(where, kMsgResourceSyntax);
  source.lexer->expectFileName();
  Token file = directiveToken(source);
  source.lexer->expectFileName(false);
  if (file.kind != Tok::StringLiteral) failAt(where, kMsgResourceSyntax);
  expectLineEnd(source, where);
  std::u16string name = fileNameLiteral(file.text);
  if (name.empty()) failAt(where, kMsgResourceSyntax);
  if (negative || id.intValue <= 0) failAt(where, kMsgResourceIdNotPositive);
  // The path is resolved like an include but not read here. Example: "art/logo.bin" named in
  // /virtual/main.vn becomes /virtual/art/logo.bin.
  handler_.onResource(where, int32_t(id.intValue), resolveRelative(files_list_[where.file]->path, name));
}

void Preprocessor::doWindow(FileSource& source, const Token& where) {
  Token mode = directiveToken(source);
  // The window mode must be a literal from 0 to 3.
  if (mode.kind != Tok::IntLiteral || mode.intValue < 0 || mode.intValue > 3) failAt(where, kMsgExpectedConstant);
  expectLineEnd(source, where);
  handler_.onWindowMode(where, int32_t(mode.intValue));
}

}  // namespace vantic::compiler
