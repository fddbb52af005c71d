// Colours a source text as the user types: keywords, type names, built-in
// function names (from the catalog), strings, characters, comments,
// preprocessor lines and numbers.
#pragma once

#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace vantic::editor {

enum class TokenKind { Keyword, Type, Builtin, String, Character, Comment, Preprocessor, Number };

class SyntaxColouring : public QSyntaxHighlighter {
 public:
  explicit SyntaxColouring(QTextDocument* document);

  // The format a kind of token is drawn with.
  const QTextCharFormat& format(TokenKind kind) const { return formats_[int(kind)]; }

 protected:
  void highlightBlock(const QString& text) override;

 private:
  qsizetype colourQuoted(const QString& text, qsizetype start, TokenKind kind);
  qsizetype colourWord(const QString& text, qsizetype start);
  qsizetype colourNumber(const QString& text, qsizetype start);

  QTextCharFormat formats_[8];
};

}  // namespace vantic::editor
