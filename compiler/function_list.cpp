/*
 * Finds function definitions in editor text without compiling it. Scanner yields one significant
 * character at a time, stepping over white space, comments, quoted text and lines that begin with
 * '#', while it counts lines. functionList tracks brace depth and, at depth 0, remembers the last
 * identifier as a candidate name. A candidate followed by a balanced parenthesised list and then
 * '{' is written out as a name|line| pair.
 */
#include "compiler/function_list.h"

#include <cstdint>

namespace vantic::compiler {
namespace {

bool isIdentStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool isIdentPart(char16_t c) { return isIdentStart(c) || (c >= u'0' && c <= u'9'); }

bool isStatementKeyword(std::u16string_view w) {
  return w == u"if" || w == u"while" || w == u"for" || w == u"switch" || w == u"return" || w == u"sizeof";
}

// Walks the text one significant character at a time: comments, quoted
// text and preprocessor lines are stepped over, lines are counted.
class Scanner {
 public:
  explicit Scanner(std::u16string_view text) : text_(text) {}

  // The next significant character (0 at the end); its position is pos().
  char16_t next() {
    while (pos_ < text_.size()) {
      char16_t c = text_[pos_];
      if (c == u'\n') {
        ++line_;
        ++pos_;
        lineStart_ = true;
        continue;
      }
      if (c == u' ' || c == u'\t' || c == u'\r') {
        ++pos_;
        continue;
      }
      // A '#' is treated as a directive only while nothing significant has been seen on the line;
      // a comment before it has already cleared lineStart_.
      if (c == u'#' && lineStart_) {
        while (pos_ < text_.size() && text_[pos_] != u'\n') ++pos_;
        continue;
      }
      lineStart_ = false;
      if (c == u'/' && at(1) == u'/') {
        while (pos_ < text_.size() && text_[pos_] != u'\n') ++pos_;
        continue;
      }
      if (c == u'/' && at(1) == u'*') {
        pos_ += 2;
        while (pos_ < text_.size() && !(text_[pos_] == u'*' && at(1) == u'/')) {
          if (text_[pos_] == u'\n') ++line_;
          ++pos_;
        }
        pos_ = pos_ < text_.size() ? pos_ + 2 : pos_;
        continue;
      }
      // Single- and double-quoted text are both consumed whole here and reported as '"'. quoted_
      // tells take() not to advance again. An escape skips two units unless a newline follows the
      // backslash, and a line end stops the quote.
      if (c == u'"' || c == u'\'') {
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] != c && text_[pos_] != u'\n') {
          pos_ += text_[pos_] == u'\\' && at(1) != u'\n' ? 2 : 1;
        }
        if (pos_ < text_.size() && text_[pos_] == c) ++pos_;
        quoted_ = true;
        return u'"';
      }
      return c;
    }
    return 0;
  }
  // Consumes the character next() returned (quoted text is consumed already).
  void take() {
    if (quoted_) quoted_ = false;
    else ++pos_;
  }
  std::u16string_view identifier() {
    size_t start = pos_;
    while (pos_ < text_.size() && isIdentPart(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  int32_t line() const { return line_; }

 private:
  char16_t at(size_t offset) const { return pos_ + offset < text_.size() ? text_[pos_ + offset] : u'\0'; }

  std::u16string_view text_;
  size_t pos_ = 0;
  int32_t line_ = 1;
  bool lineStart_ = true;
  bool quoted_ = false;
};

}  // namespace

std::u16string functionList(std::u16string_view text, size_t maxUnits) {
  std::u16string out;
  Scanner s(text);
  int depth = 0;
  std::u16string_view candidate;
  int32_t candidateLine = 0;
  bool full = false;
  while (!full) {
    char16_t c = s.next();
    if (c == 0) break;
    if (isIdentStart(c)) {
      // The line is read before the identifier is consumed, so the pair reports the line the name
      // starts on.
      int32_t line = s.line();
      std::u16string_view word = s.identifier();
      if (depth == 0) {
        candidate = isStatementKeyword(word) ? std::u16string_view() : word;
        candidateLine = line;
      }
      continue;
    }
    s.take();
    if (c == u'{') {
      ++depth;
    } else if (c == u'}') {
      if (depth > 0) --depth;
    } else if (c == u'(' && depth == 0 && !candidate.empty()) {
      // Skip the parameter list; a '{' right after it starts a body.
      int parens = 1;
      while (parens > 0) {
        char16_t p = s.next();
        if (p == 0) break;
        if (isIdentStart(p)) {
          s.identifier();
          continue;
        }
        // A brace or semicolon inside the parentheses means this was not a parameter list; that
        // character is left unconsumed, and the outer loop still counts it.
        if (p == u'{' || p == u'}' || p == u';') break;  // not a parameter list
        s.take();
        if (p == u'(') ++parens;
        else if (p == u')') --parens;
      }
      if (parens == 0 && s.next() == u'{') {
        std::u16string pair(candidate);
        pair += u'|';
        for (char ch : std::to_string(candidateLine)) pair += char16_t(ch);
        pair += u'|';
        // Once a pair would pass maxUnits, scanning stops, so later and shorter pairs are not
        // tried either.
        if (out.size() + pair.size() > maxUnits) full = true;
        else out += pair;
      }
      candidate = {};
      continue;
    }
    // Any other significant character at depth 0, such as '=' or ';', clears the candidate.
    if (depth == 0) candidate = {};
  }
  return out;
}

}  // namespace vantic::compiler
