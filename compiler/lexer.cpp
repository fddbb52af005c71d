/*
 * Turns the UTF-16 text of one file into tokens on demand. next() skips white space and comments,
 * then dispatches on the first character to the identifier, number, character, string or
 * punctuation reader, and each reader advances pos_ and builds its token with make(). Line
 * counting and the line-start flag live in the Lexer, and the Hash token, directive mode and
 * skipToDirective all rely on them staying in step with pos_. Errors go through the ErrorSink,
 * which does not return. String tokens carry only their source text, and decodeStringLiteral or
 * fileNameLiteral turns it into a value.
 */
#include "compiler/lexer.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <utility>

#include "compiler/messages.h"

namespace vantic::compiler {
namespace {

bool isIdentStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isIdentPart(char16_t c) { return isIdentStart(c) || isDigit(c); }
// Returns the value of a hex digit, or -1, which the callers use as their stop test.
int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

struct Keyword {
  std::u16string_view text;
  Tok kind;
};

constexpr Keyword kKeywords[] = {
    {u"int", Tok::KwInt},       {u"char", Tok::KwChar},         {u"float", Tok::KwFloat},
    {u"string", Tok::KwString}, {u"void", Tok::KwVoid},         {u"struct", Tok::KwStruct},
    {u"if", Tok::KwIf},         {u"else", Tok::KwElse},         {u"while", Tok::KwWhile},
    {u"do", Tok::KwDo},         {u"for", Tok::KwFor},           {u"switch", Tok::KwSwitch},
    {u"case", Tok::KwCase},     {u"default", Tok::KwDefault},   {u"break", Tok::KwBreak},
    {u"continue", Tok::KwContinue}, {u"return", Tok::KwReturn}, {u"sizeof", Tok::KwSizeof},
};

Tok keywordOf(std::u16string_view word) {
  // This is a quick reject before the table scan. The keywords are 2 ("if", "do") to 8
  // ("continue") units long and start with letters from 'b' ("break") to 'w' ("while"), so a word
  // starting with 'x' or 'a', or a 9-letter word, skips the loop.
  if (word.size() < 2 || word.size() > 8 || word[0] < u'b' || word[0] > u'w') return Tok::Identifier;
  for (const Keyword& k : kKeywords) {
    if (k.text == word) return k.kind;
  }
  return Tok::Identifier;
}

// Reads one escape sequence after the backslash at text[i]; returns the code
// unit and moves i past it. False for a malformed escape.
bool readEscape(std::u16string_view text, size_t& i, char16_t& out) {
  if (i + 1 >= text.size()) return false;
  char16_t c = text[i + 1];
  i += 2;
  switch (c) {
    case u'n': out = u'\n'; return true;
    case u't': out = u'\t'; return true;
    case u'r': out = u'\r'; return true;
    case u'a': out = 0x07; return true;
    case u'b': out = 0x08; return true;
    case u'f': out = 0x0C; return true;
    case u'v': out = 0x0B; return true;
    case u'\\': out = u'\\'; return true;
    case u'\'': out = u'\''; return true;
    case u'"': out = u'"'; return true;
    case u'?': out = u'?'; return true;
    // The x form takes one to four hex digits and the u form exactly four. For example, x41 gives
    // 0x41 and stops at the first non-hex unit, while u41 fails.
    case u'x':
    case u'u': {
      size_t maxDigits = 4;
      uint32_t v = 0;
      size_t digits = 0;
      while (digits < maxDigits && i < text.size() && hexValue(text[i]) >= 0) {
        v = v * 16 + uint32_t(hexValue(text[i]));
        ++i;
        ++digits;
      }
      if (digits == 0 || (c == u'u' && digits != 4)) return false;
      out = char16_t(v);
      return true;
    }
    default:
      // An octal escape reads up to three digits, so its largest value is 0777 (511), which fits a
      // code unit.
      if (c >= u'0' && c <= u'7') {
        uint32_t v = uint32_t(c - u'0');
        for (int k = 0; k < 2 && i < text.size() && text[i] >= u'0' && text[i] <= u'7'; ++k, ++i) {
          v = v * 8 + uint32_t(text[i] - u'0');
        }
        out = char16_t(v);
        return true;
      }
      return false;
  }
}

}  // namespace

std::u16string_view tokenSpelling(Tok kind) {
  switch (kind) {
    case Tok::LParen: return u"(";
    case Tok::RParen: return u")";
    case Tok::LBrace: return u"{";
    case Tok::RBrace: return u"}";
    case Tok::LBracket: return u"[";
    case Tok::RBracket: return u"]";
    case Tok::Semicolon: return u";";
    case Tok::Comma: return u",";
    case Tok::Colon: return u":";
    case Tok::Assign: return u"=";
    case Tok::StringLiteral: return u"\"";
    case Tok::KwWhile: return u"while";
    case Tok::Identifier: return u"identifier";
    default: return u"?";
  }
}

void Lexer::fail(int32_t id, std::u16string text) {
  // An empty text is replaced by the message formatMessage gives for the id alone.
  if (text.empty()) text = formatMessage(id);
  errors_.fail(id, file_, line_, std::move(text));
  std::abort();  // fail() throws
}

// A literal the line ends before its closing quote: reported on its own line
// as the missing quote.
void Lexer::failMissingQuote(std::u16string_view quote) {
  fail(kMsgExpectedToken, formatMessage(kMsgExpectedToken, {std::u16string(quote)}));
}

void Lexer::skipSpaceAndComments() {
  const size_t n = text_.size();
  while (pos_ < n) {
    char16_t c = text_[pos_];
    if (c == u'\n') {
      // In directive mode the newline is left in place, so next() can return it as a Newline
      // token.
      if (directiveMode_) return;
      ++line_;
      ++pos_;
      lineStart_ = true;
    } else if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\f' || c == u'\v') {
      ++pos_;
    } else if (c == u'/' && pos_ + 1 < n && text_[pos_ + 1] == u'/') {
      while (pos_ < n && text_[pos_] != u'\n') ++pos_;
    } else if (c == u'/' && pos_ + 1 < n && text_[pos_ + 1] == u'*') {
      // An unterminated block comment moves pos_ to the end and fails as an unexpected end.
      // Newlines inside the comment are counted, so later tokens keep their lines.
      pos_ += 2;
      while (true) {
        if (pos_ + 1 >= n) {
          pos_ = n;
          fail(kMsgUnexpectedEnd);
        }
        if (text_[pos_] == u'*' && text_[pos_ + 1] == u'/') {
          pos_ += 2;
          break;
        }
        if (text_[pos_] == u'\n') ++line_;
        ++pos_;
      }
    } else {
      return;
    }
  }
}

Token Lexer::make(Tok kind, size_t start) {
  Token t;
  t.kind = kind;
  t.file = file_;
  // No token spans a newline, because every reader fails first, so line_ at the end of a token is
  // also its starting line.
  t.line = line_;
  t.text = text_.substr(start, pos_ - start);
  return t;
}

Token Lexer::next() {
  skipSpaceAndComments();
  size_t start = pos_;
  if (pos_ >= text_.size()) {
    Token t = make(Tok::End, start);
    return t;
  }
  char16_t c = text_[pos_];
  // This newline is not consumed: each call in directive mode returns Newline again, with empty
  // text, until directive mode is switched off. skipSpaceAndComments then steps over the newline
  // and counts the line.
  if (c == u'\n') {  // only in directive mode
    Token t = make(Tok::Newline, start);
    return t;
  }
  // White space and comments do not clear lineStart_, so a '#' that follows a block comment at the
  // start of a line still comes out as Hash.
  bool firstOnLine = lineStart_;
  lineStart_ = false;
  if (isIdentStart(c)) return identifier(start);
  // A leading '.' followed by a digit, as in .5, starts a number rather than a Dot.
  if (isDigit(c) || (c == u'.' && isDigit(peekAt(1)))) return number(start);
  if (c == u'"') return stringLiteral(start);
  if (c == u'\'') return charLiteral(start);
  if (c == u'#' && firstOnLine && !directiveMode_) {
    ++pos_;
    return make(Tok::Hash, start);
  }
  return punctuation(start);
}

Token Lexer::identifier(size_t start) {
  while (pos_ < text_.size() && isIdentPart(text_[pos_])) ++pos_;
  if (pos_ - start > kMaxIdentifierLength) fail(kMsgIdentifierTooLong);
  Token t = make(Tok::Identifier, start);
  t.kind = keywordOf(t.text);
  return t;
}

Token Lexer::number(size_t start) {
  const size_t n = text_.size();
  bool isFloat = false;
  if (text_[pos_] == u'0' && (peekAt(1) == u'x' || peekAt(1) == u'X')) {
    pos_ += 2;
    size_t digitsStart = pos_;
    while (pos_ < n && hexValue(text_[pos_]) >= 0) ++pos_;
    // A 0x prefix with no hex digits after it is a lexical error.
    if (pos_ == digitsStart) fail(kMsgLexicalError);
  } else {
    while (pos_ < n && isDigit(text_[pos_])) ++pos_;
    if (pos_ < n && text_[pos_] == u'.') {
      isFloat = true;
      ++pos_;
      while (pos_ < n && isDigit(text_[pos_])) ++pos_;
    }
    // An 'e' not followed by digits, after an optional sign, is not an exponent. pos_ goes back to
    // it, and the check below then rejects the letter as glued to the number, as in 1e or 2e+.
    if (pos_ < n && (text_[pos_] == u'e' || text_[pos_] == u'E')) {
      size_t save = pos_;
      ++pos_;
      if (pos_ < n && (text_[pos_] == u'+' || text_[pos_] == u'-')) ++pos_;
      if (pos_ < n && isDigit(text_[pos_])) {
        isFloat = true;
        while (pos_ < n && isDigit(text_[pos_])) ++pos_;
      } else {
        pos_ = save;
      }
    }
  }
  if (pos_ < n && isIdentPart(text_[pos_])) fail(kMsgLexicalError);
  // The length limit counts the whole spelling, including any prefix, point and exponent.
  if (pos_ - start > kMaxNumberLength) fail(kMsgNumberTooLong);

  Token t = make(isFloat ? Tok::FloatLiteral : Tok::IntLiteral, start);
  std::string ascii(t.text.begin(), t.text.end());  // digits only: ASCII
  if (isFloat) {
    double d = 0;
    auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), d);
    if (r.ec == std::errc::result_out_of_range) fail(kMsgNumberTooLong);
    t.floatValue = d;
    return t;
  }
  uint64_t v = 0;
  bool hex = ascii.size() > 1 && (ascii[1] == 'x' || ascii[1] == 'X');
  auto r = hex ? std::from_chars(ascii.data() + 2, ascii.data() + ascii.size(), v, 16)
               : std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, 10);
  // The accepted range is the full unsigned 32-bit range, and the bits are then read as signed:
  // 4294967295 or 0xFFFFFFFF becomes -1, while 4294967296 fails.
  if (r.ec != std::errc() || v > 0xFFFFFFFFull) fail(kMsgNumberTooLong);
  t.intValue = int64_t(int32_t(uint32_t(v)));  // literals wrap to 32 bits
  return t;
}

Token Lexer::charLiteral(size_t start) {
  ++pos_;  // opening quote
  char16_t value = 0;
  if (pos_ >= text_.size() || text_[pos_] == u'\n') failMissingQuote(u"'");
  // An empty literal ('') is a lexical error, and a line end right after the opening quote is
  // reported as a missing quote.
  if (text_[pos_] == u'\'') fail(kMsgLexicalError);
  if (text_[pos_] == u'\\') {
    if (!readEscape(text_, pos_, value)) fail(kMsgLexicalError);
  } else {
    value = text_[pos_++];
  }
  // A character literal that the line ends without its closing quote.
  if (pos_ >= text_.size() || text_[pos_] != u'\'') failMissingQuote(u"'");
  ++pos_;
  Token t = make(Tok::CharLiteral, start);
  t.intValue = value;
  return t;
}

Token Lexer::stringLiteral(size_t start) {
  ++pos_;  // opening quote
  size_t length = 0;
  const size_t n = text_.size();
  // The file-name request covers only this one literal, because exchange reads it and clears it in
  // one step.
  bool fileName = std::exchange(fileName_, false);
  while (true) {
    // The end of the text is treated as a line end, so a string left open at the end of the file
    // reports the missing quote.
    char16_t c = pos_ < n ? text_[pos_] : u'\n';
    if (c == u'"') break;
    // The line (or the text) ends inside the string: its closing quote is missing.
    if (c == u'\n' || (c == u'\r' && peekAt(1) == u'\n')) failMissingQuote(u"\"");
    if (c == u'\\' && !fileName) {
      if (pos_ + 1 >= n || text_[pos_ + 1] == u'\n') failMissingQuote(u"\"");
      char16_t ignored;
      if (!readEscape(text_, pos_, ignored)) fail(kMsgLexicalError);
    } else {
      ++pos_;
    }
    // length counts decoded units, with each escape counting as one, so the limit applies to the
    // value rather than the spelling.
    ++length;
  }
  ++pos_;
  if (length > kMaxStringLength) fail(kMsgStringTooLong);
  return make(Tok::StringLiteral, start);
}

Token Lexer::punctuation(size_t start) {
  char16_t c = text_[pos_++];
  // d is the character after c, or 0 at the end of the text.
  char16_t d = peekAt(0);
  auto two = [&](Tok kind) {
    ++pos_;
    return make(kind, start);
  };
  switch (c) {
    case u'(': return make(Tok::LParen, start);
    case u')': return make(Tok::RParen, start);
    case u'{': return make(Tok::LBrace, start);
    case u'}': return make(Tok::RBrace, start);
    case u'[': return make(Tok::LBracket, start);
    case u']': return make(Tok::RBracket, start);
    case u';': return make(Tok::Semicolon, start);
    case u',': return make(Tok::Comma, start);
    case u'.': return make(Tok::Dot, start);
    case u'?': return make(Tok::Question, start);
    case u':': return make(Tok::Colon, start);
    case u'~': return make(Tok::Tilde, start);
    case u'+':
      if (d == u'+') return two(Tok::PlusPlus);
      if (d == u'=') return two(Tok::PlusAssign);
      return make(Tok::Plus, start);
    case u'-':
      if (d == u'-') return two(Tok::MinusMinus);
      if (d == u'=') return two(Tok::MinusAssign);
      if (d == u'>') return two(Tok::Arrow);
      return make(Tok::Minus, start);
    case u'*': return d == u'=' ? two(Tok::StarAssign) : make(Tok::Star, start);
    case u'/': return d == u'=' ? two(Tok::SlashAssign) : make(Tok::Slash, start);
    case u'%': return d == u'=' ? two(Tok::PercentAssign) : make(Tok::Percent, start);
    case u'^': return d == u'=' ? two(Tok::CaretAssign) : make(Tok::Caret, start);
    case u'!': return d == u'=' ? two(Tok::NotEq) : make(Tok::Bang, start);
    case u'=': return d == u'=' ? two(Tok::EqEq) : make(Tok::Assign, start);
    case u'&':
      if (d == u'&') return two(Tok::AmpAmp);
      if (d == u'=') return two(Tok::AmpAssign);
      return make(Tok::Amp, start);
    case u'|':
      if (d == u'|') return two(Tok::PipePipe);
      if (d == u'=') return two(Tok::PipeAssign);
      return make(Tok::Pipe, start);
    case u'<':
      // This handles a three-character operator: after "<<", a '=' makes "<<=".
      if (d == u'<') {
        ++pos_;
        if (peekAt(0) == u'=') return two(Tok::ShlAssign);
        return make(Tok::Shl, start);
      }
      if (d == u'=') return two(Tok::LessEq);
      return make(Tok::Less, start);
    case u'>':
      if (d == u'>') {
        ++pos_;
        if (peekAt(0) == u'=') return two(Tok::ShrAssign);
        return make(Tok::Shr, start);
      }
      if (d == u'=') return two(Tok::GreaterEq);
      return make(Tok::Greater, start);
    default:
      // pos_ is moved back onto the unknown character before the error is raised.
      --pos_;
      fail(kMsgLexicalError);
  }
}

bool Lexer::skipToDirective() {
  const size_t n = text_.size();
  // inComment carries across lines, so a '#' at the start of a line inside a block comment opened
  // earlier is not taken as a directive.
  bool inComment = false;
  while (pos_ < n) {
    // At a line start (or inside a comment that spans lines).
    if (!inComment) {
      while (pos_ < n && (text_[pos_] == u' ' || text_[pos_] == u'\t' || text_[pos_] == u'\r')) ++pos_;
      if (pos_ < n && text_[pos_] == u'#') {
        ++pos_;
        lineStart_ = false;
        return true;
      }
    }
    // Skip the rest of the line, minding comments and quoted text.
    while (pos_ < n && text_[pos_] != u'\n') {
      char16_t c = text_[pos_];
      if (inComment) {
        if (c == u'*' && peekAt(1) == u'/') {
          inComment = false;
          pos_ += 2;
          continue;
        }
        ++pos_;
      } else if (c == u'/' && peekAt(1) == u'*') {
        inComment = true;
        pos_ += 2;
      } else if (c == u'/' && peekAt(1) == u'/') {
        while (pos_ < n && text_[pos_] != u'\n') ++pos_;
      } else if (c == u'"' || c == u'\'') {
        // Quoted text is stepped over, so a comment opener inside it opens nothing; a line end
        // also ends it.
        ++pos_;
        while (pos_ < n && text_[pos_] != c && text_[pos_] != u'\n') {
          // An escape takes the next character too, unless the line or the text ends there.
          pos_ += text_[pos_] == u'\\' && pos_ + 1 < n && text_[pos_ + 1] != u'\n' ? 2 : 1;
        }
        if (pos_ < n && text_[pos_] == c) ++pos_;
      } else {
        ++pos_;
      }
    }
    // The newline is consumed and counted here, unlike in skipRestOfLine.
    if (pos_ < n) {
      ++pos_;
      ++line_;
    }
  }
  lineStart_ = true;
  return false;
}

// Stops on the newline, so in directive mode the next call to next() returns the Newline token.
void Lexer::skipRestOfLine() {
  while (pos_ < text_.size() && text_[pos_] != u'\n') ++pos_;
}

std::u16string decodeStringLiteral(std::u16string_view source) {
  std::u16string out;
  if (source.size() < 2) return out;
  std::u16string_view body = source.substr(1, source.size() - 2);
  out.reserve(body.size());
  for (size_t i = 0; i < body.size();) {
    if (body[i] == u'\\') {
      char16_t c = 0;
      // A malformed escape stops decoding, and the units decoded so far are kept.
      if (!readEscape(body, i, c)) break;  // checked by the lexer
      out += c;
    } else {
      out += body[i++];
    }
  }
  return out;
}

// Backslashes stay as they are, which matches how stringLiteral scans a literal after
// expectFileName.
std::u16string fileNameLiteral(std::u16string_view source) {
  if (source.size() < 2) return {};
  return std::u16string(source.substr(1, source.size() - 2));
}

}  // namespace vantic::compiler
