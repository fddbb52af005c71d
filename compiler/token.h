// The tokens of the language as the lexer hands them to the parser.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantic::compiler {

enum class Tok : uint8_t {
  End,
  Newline,  // only inside preprocessor directives
  Hash,     // '#' that starts a directive line
  Identifier,
  IntLiteral,
  FloatLiteral,
  CharLiteral,
  StringLiteral,
  // keywords
  KwInt, KwChar, KwFloat, KwString, KwVoid, KwStruct,
  KwIf, KwElse, KwWhile, KwDo, KwFor, KwSwitch, KwCase, KwDefault,
  KwBreak, KwContinue, KwReturn, KwSizeof,
  // punctuation
  LParen, RParen, LBrace, RBrace, LBracket, RBracket,
  Semicolon, Comma, Dot, Arrow, Question, Colon,
  Plus, Minus, Star, Slash, Percent, Amp, Pipe, Caret, Tilde, Bang,
  Less, Greater, LessEq, GreaterEq, EqEq, NotEq, AmpAmp, PipePipe, Shl, Shr,
  PlusPlus, MinusMinus,
  Assign, PlusAssign, MinusAssign, StarAssign, SlashAssign, PercentAssign,
  AmpAssign, PipeAssign, CaretAssign, ShlAssign, ShrAssign,
};

struct Token {
  Tok kind = Tok::End;
  uint16_t file = 0;   // index of the file it comes from
  int32_t line = 0;    // 1-based
  // Identifier name, or the literal's source text (quotes included).
  std::u16string_view text;
  union {
    int64_t intValue;    // IntLiteral (already range-checked), CharLiteral
    double floatValue;   // FloatLiteral
  };
  Token() : intValue(0) {}
};

// How a token is written, for "expected token %s".
std::u16string_view tokenSpelling(Tok kind);

inline bool isAssignment(Tok t) { return t >= Tok::Assign && t <= Tok::ShrAssign; }

}  // namespace vantic::compiler
