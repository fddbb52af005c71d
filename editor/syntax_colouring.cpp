#include "editor/syntax_colouring.h"

#include <string>

#include "builtins/catalog/catalog.h"

namespace vantic::editor {
namespace {

// Stored as the block state. The first block's previous state is -1, which is not kInComment, so
// it starts plain.
enum BlockState { kPlain = 0, kInComment = 1 };

// The language's words; built-in names come from the catalog.
const QSet<QString>& keywords() {
  static const QSet<QString> words = {
      QStringLiteral("if"),     QStringLiteral("else"),    QStringLiteral("while"),  QStringLiteral("do"),
      QStringLiteral("for"),    QStringLiteral("switch"),  QStringLiteral("case"),   QStringLiteral("default"),
      QStringLiteral("break"),  QStringLiteral("continue"), QStringLiteral("return"), QStringLiteral("sizeof"),
  };
  return words;
}

const QSet<QString>& typeNames() {
  static const QSet<QString> words = {QStringLiteral("int"),    QStringLiteral("char"), QStringLiteral("float"),
                                      QStringLiteral("string"), QStringLiteral("void"), QStringLiteral("struct")};
  return words;
}

// Every word that is neither a keyword nor a type name leads to a catalog lookup by its text.
bool isBuiltinName(const QString& word) {
  std::string name = word.toStdString();
  return catalog::findByName(name) != nullptr;
}

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isWordPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

QTextCharFormat coloured(const QColor& colour, bool bold = false, bool italic = false) {
  QTextCharFormat format;
  format.setForeground(colour);
  if (bold) format.setFontWeight(QFont::Bold);
  format.setFontItalic(italic);
  return format;
}

}  // namespace

// There is one format per TokenKind, in enum order. formats_ holds eight, so a new kind needs a
// larger array.
SyntaxColouring::SyntaxColouring(QTextDocument* document) : QSyntaxHighlighter(document) {
  formats_[int(TokenKind::Keyword)] = coloured(QColor(0x00, 0x00, 0xA0), true);
  formats_[int(TokenKind::Type)] = coloured(QColor(0x00, 0x60, 0x90), true);
  formats_[int(TokenKind::Builtin)] = coloured(QColor(0x80, 0x00, 0x80));
  formats_[int(TokenKind::String)] = coloured(QColor(0xA0, 0x30, 0x00));
  formats_[int(TokenKind::Character)] = coloured(QColor(0xA0, 0x30, 0x00));
  formats_[int(TokenKind::Comment)] = coloured(QColor(0x00, 0x80, 0x00), false, true);
  formats_[int(TokenKind::Preprocessor)] = coloured(QColor(0x80, 0x60, 0x00));
  formats_[int(TokenKind::Number)] = coloured(QColor(0x09, 0x86, 0x58));
}

void SyntaxColouring::highlightBlock(const QString& text) {
  // The state is reset first, so a line that no longer ends inside a comment stops passing that
  // state on.
  setCurrentBlockState(kPlain);
  qsizetype i = 0, n = text.size();
  if (previousBlockState() == kInComment) {
    qsizetype end = text.indexOf(QLatin1String("*/"));
    qsizetype stop = end < 0 ? n : end + 2;
    setFormat(0, int(stop), format(TokenKind::Comment));
    if (end < 0) {
      setCurrentBlockState(kInComment);
      return;
    }
    i = stop;
  }
  qsizetype first = i;
  while (first < n && text[first].isSpace()) ++first;
  if (i == 0 && first < n && text[first] == QLatin1Char('#')) {
    qsizetype comment = text.indexOf(QLatin1String("//"), first);
    setFormat(int(first), int((comment < 0 ? n : comment) - first), format(TokenKind::Preprocessor));
    if (comment >= 0) setFormat(int(comment), int(n - comment), format(TokenKind::Comment));
    return;
  }
  while (i < n) {
    QChar c = text[i];
    if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('/')) {
      setFormat(int(i), int(n - i), format(TokenKind::Comment));
      return;
    }
    if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
      qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
      qsizetype stop = end < 0 ? n : end + 2;
      setFormat(int(i), int(stop - i), format(TokenKind::Comment));
      if (end < 0) setCurrentBlockState(kInComment);
      i = stop;
    } else if (c == QLatin1Char('"')) {
      i = colourQuoted(text, i, TokenKind::String);
    } else if (c == QLatin1Char('\'')) {
      i = colourQuoted(text, i, TokenKind::Character);
    } else if (isWordStart(c)) {
      i = colourWord(text, i);
    } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && text[i + 1].isDigit())) {
      i = colourNumber(text, i);
    } else {
      // Spaces, operators and punctuation keep the default format.
      ++i;
    }
  }
}

qsizetype SyntaxColouring::colourQuoted(const QString& text, qsizetype start, TokenKind kind) {
  QChar quote = text[start];
  qsizetype i = start + 1, n = text.size();
  while (i < n && text[i] != quote) i += text[i] == QLatin1Char('\\') ? 2 : 1;
  qsizetype stop = std::min(i + 1, n);
  setFormat(int(start), int(stop - start), format(kind));
  return stop;
}

qsizetype SyntaxColouring::colourWord(const QString& text, qsizetype start) {
  qsizetype i = start;
  while (i < text.size() && isWordPart(text[i])) ++i;
  QString word = text.mid(start, i - start);
  // Keywords win over type names, and type names over built-ins. A word that matches none is left
  // uncoloured.
  if (keywords().contains(word))
    setFormat(int(start), int(i - start), format(TokenKind::Keyword));
  else if (typeNames().contains(word))
    setFormat(int(start), int(i - start), format(TokenKind::Type));
  else if (isBuiltinName(word))
    setFormat(int(start), int(i - start), format(TokenKind::Builtin));
  return i;
}

qsizetype SyntaxColouring::colourNumber(const QString& text, qsizetype start) {
  qsizetype i = start;
  while (i < text.size() && (isWordPart(text[i]) || text[i] == QLatin1Char('.'))) ++i;
  setFormat(int(start), int(i - start), format(TokenKind::Number));
  return i;
}

}  // namespace vantic::editor
