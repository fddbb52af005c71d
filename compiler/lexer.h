// The lexer: turns one file's UTF-16 text into tokens.
//
// Newlines are white space, except while a preprocessor directive is read
// (directive mode), where the end of the line is a token of its own. A '#'
// that is the first thing on a line comes out as Tok::Hash.
#pragma once

#include <string>
#include <string_view>

#include "compiler/diagnostic.h"
#include "compiler/token.h"

namespace vantic::compiler {

// Raises the compile error `id` for a file index and line; implemented by the
// owner of the file list, which knows the paths.
class ErrorSink {
 public:
  virtual ~ErrorSink() = default;
  [[noreturn]] virtual void fail(int32_t id, uint16_t file, int32_t line, std::u16string text) = 0;
};

constexpr size_t kMaxIdentifierLength = 255;
constexpr size_t kMaxNumberLength = 64;
constexpr size_t kMaxStringLength = 65535;

class Lexer {
 public:
  Lexer(std::u16string_view text, uint16_t file, ErrorSink& errors)
      : text_(text), file_(file), errors_(errors) {}

  Token next();

  void setDirectiveMode(bool on) { directiveMode_ = on; }
  // The next string literal is a file name: its "\" is a path separator,
  // not the start of an escape.
  void expectFileName(bool on = true) { fileName_ = on; }
  int32_t line() const { return line_; }
  uint16_t file() const { return file_; }
  bool atEnd() const { return pos_ >= text_.size(); }

  // Skips lines of an inactive #ifdef group up to the next line that starts
  // with '#' (the '#' is consumed). False at the end of the text.
  bool skipToDirective();
  // Discards the rest of the current line (not the newline itself).
  void skipRestOfLine();

  [[noreturn]] void fail(int32_t id, std::u16string text = {});
  [[noreturn]] void failMissingQuote(std::u16string_view quote);

 private:
  void skipSpaceAndComments();
  Token make(Tok kind, size_t start);
  Token identifier(size_t start);
  Token number(size_t start);
  Token charLiteral(size_t start);
  Token stringLiteral(size_t start);
  Token punctuation(size_t start);
  char16_t peekAt(size_t offset) const {
    return pos_ + offset < text_.size() ? text_[pos_ + offset] : u'\0';
  }

  std::u16string_view text_;
  uint16_t file_;
  ErrorSink& errors_;
  size_t pos_ = 0;
  int32_t line_ = 1;
  bool lineStart_ = true;
  bool directiveMode_ = false;
  bool fileName_ = false;
};

// Decodes the escapes of a string literal's source text (quotes included).
// Checked by the lexer already, so this cannot fail.
std::u16string decodeStringLiteral(std::u16string_view source);
// The text of a file-name literal (quotes included), taken as it stands.
std::u16string fileNameLiteral(std::u16string_view source);

}  // namespace vantic::compiler
