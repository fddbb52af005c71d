// ceView: the editing surface. A plain-text editor that holds the whole
// source text without wrapping, with the font and tab width of the
// settings, line numbers, the current line and matching brackets
// highlighted, auto-indent and syntax colouring; and the operations the
// commands use: Goto, Find, the word picked by a double-click.
#pragma once

#include <QPlainTextEdit>

#include "editor/editor_settings.h"

namespace vantic::editor {

class SyntaxColouring;
class UserPrompts;

struct FindData {
  bool matchCase = false;
  bool down = true;
  QString text;
};

class ceView : public QPlainTextEdit {
  Q_OBJECT

 public:
  // The largest text the view takes, in characters.
  static constexpr qsizetype kMaxTextSize = 16 * 1024 * 1024;

  ceView(EditorSettings& settings, UserPrompts& prompts, QWidget* parent = nullptr);
  // Writes the font and tab settings back.
  ~ceView() override;

  const ViewSettings& viewSettings() const { return view_; }
  void applyViewSettings(const ViewSettings& view);
  // The tab stop in pixels: the tab size in average character widths.
  qreal tabStopPixels() const;

  // The whole text, its line breaks as stored in files (CR LF).
  QString fileText() const;
  // Replaces the whole text (any line breaks); the text is not modified
  // after it, and undo starts afresh.
  void setFileText(const QString& text);

  // 1-based line of the selection's start.
  int currentLine() const;
  // Goto: to the start of 1-based `line` (0: the current line); past the
  // end, "exceed file's length" and the last line.
  void goToLine(int line);

  FindData& findData() { return find_; }
  // Finds the find text from the selection in its direction; false (and a
  // beep) when there is none.
  bool findNext();

  const QString& pickedWord() const { return pickedWord_; }
  // Picks the word at character `position` of the text, as a double-click
  // on that character does.
  void pickWordAt(int position);

  // Marks a line (1-based) in the margin until the next edit.
  void markErrorLine(int line);
  int markedErrorLine() const { return errorLine_; }

  int lineNumberAreaWidth() const;
  void paintLineNumbers(QPaintEvent* event);

 signals:
  void lineIndicatorChanged(int line);
  void pickedWordChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refreshHighlights();
  void insertLineBreakWithIndent();
  bool dedentClosingBrace();
  void keepContextAround(int line);

  EditorSettings& settings_;
  UserPrompts& prompts_;
  ViewSettings view_;
  FindData find_;
  QString pickedWord_;
  int errorLine_ = 0;
  QWidget* lineNumbers_;
  SyntaxColouring* colouring_;
};

}  // namespace vantic::editor
