/*
 * Implements the editing surface on top of QPlainTextEdit. The constructor connects the editor's
 * and the document's signals so that the line-number margin, the current-line and bracket
 * highlights and the error mark follow every cursor move, scroll and edit. Text enters through
 * setFileText and leaves through fileText, which convert between the CR LF of files and the bare
 * LF the editor holds. The key and double-click handlers add auto-indent, brace dedent and word
 * picking, and other code learns of the current line and the picked word through the two signals.
 */
#include "editor/ce_view.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include "editor/syntax_colouring.h"
#include "editor/texts.h"
#include "editor/user_prompts.h"

namespace vantic::editor {
namespace {

// The longest line a double-click looks at.
constexpr qsizetype kPickLineLimit = 512;
// Lines kept in view above and below a Goto target.
constexpr int kGotoContext = 4;

// A margin widget that draws nothing itself: its width comes from lineNumberAreaWidth, its
// painting from paintLineNumbers, and its geometry from the view's resizeEvent.
class LineNumberArea : public QWidget {
 public:
  explicit LineNumberArea(ceView* view) : QWidget(view), view_(view) {}
  QSize sizeHint() const override { return {view_->lineNumberAreaWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { view_->paintLineNumbers(event); }

 private:
  ceView* view_;
};

// Characters a picked word extends over; a pick must still start on a letter or digit, so an
// underscore alone never starts one.
bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

const QString kOpening = QStringLiteral("([{");
const QString kClosing = QStringLiteral(")]}");

// The position of the bracket matching the one at `position`, or -1.
int matchingBracket(const QString& text, int position) {
  // Precondition: the character at `position` is one of the six brackets of kOpening and kClosing.
  QChar c = text[position];
  qsizetype open = kOpening.indexOf(c), close = kClosing.indexOf(c);
  // Opening brackets are matched by scanning forward, closing ones by scanning backward.
  int step = open >= 0 ? 1 : -1;
  QChar self = c, partner = open >= 0 ? kClosing[open] : kOpening[close];
  int depth = 0;
  // The starting bracket sets depth to 1, each further bracket of the same kind deepens it and
  // each partner lessens it; reaching 0 is the match. In "(a(b))" from 0 the depth is 1, 2, 1, 0,
  // so the result is 5. Brackets inside strings or comments count too.
  for (int i = position; i >= 0 && i < text.size(); i += step) {
    if (text[i] == self) ++depth;
    else if (text[i] == partner && --depth == 0) return i;
  }
  return -1;
}

// Returns the spaces and tabs exactly as they appear, so a new line copies the same mix.
QString leadingSpace(const QString& line) {
  qsizetype n = 0;
  while (n < line.size() && (line[n] == QLatin1Char(' ') || line[n] == QLatin1Char('\t'))) ++n;
  return line.left(n);
}

}  // namespace

ceView::ceView(EditorSettings& settings, UserPrompts& prompts, QWidget* parent)
    : QPlainTextEdit(parent),
      settings_(settings),
      prompts_(prompts),
      lineNumbers_(new LineNumberArea(this)),
      colouring_(new SyntaxColouring(document())) {
  // No wrapping keeps each block to one screen line, which the scroll-bar arithmetic of
  // keepContextAround and the margin painting rely on.
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  applyViewSettings(settings_.view());
  // The margin widens when the line count gains a digit.
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] {
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
  });
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    // A nonzero dy is a scroll, so the margin's pixels are shifted; otherwise only the strip
    // beside the changed rectangle is repainted.
    if (dy) lineNumbers_->scroll(0, dy);
    else lineNumbers_->update(0, rect.y(), lineNumbers_->width(), rect.height());
  });
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    refreshHighlights();
    // The whole margin is repainted because the current line's number is drawn in a darker colour.
    lineNumbers_->update();
    emit lineIndicatorChanged(currentLine());
  });
  connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
    // Only a change that removes or adds characters clears the error mark; one that does neither
    // leaves it.
    if ((removed || added) && errorLine_) {
      errorLine_ = 0;
      lineNumbers_->update();
    }
  });
  setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
  refreshHighlights();
}

// Writes the last ViewSettings passed to applyViewSettings.
ceView::~ceView() { settings_.writeView(view_); }

void ceView::applyViewSettings(const ViewSettings& view) {
  view_ = view;
  QFont font(view.fontName, view.fontSize);
  // The TypeWriter hint asks for a monospaced fallback when the named font is missing.
  font.setStyleHint(QFont::TypeWriter);
  setFont(font);
  lineNumbers_->setFont(font);
  // The tab stop and the margin width both depend on the font, so they are recomputed after
  // setFont.
  setTabStopDistance(tabStopPixels());
  setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

// For example, a tab size of 4 with an average width of 7.5 pixels gives 30 pixels.
qreal ceView::tabStopPixels() const { return view_.tabSize * QFontMetricsF(font()).averageCharWidth(); }

QString ceView::fileText() const {
  QString text = toPlainText();
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return text;
}

void ceView::setFileText(const QString& text) {
  QString plain = text;
  // CR LF is replaced first and lone CR second, so "a\r\nb\rc" becomes "a\nb\nc" without doubled
  // breaks.
  plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  setPlainText(plain);
  document()->setModified(false);
}

int ceView::currentLine() const {
  QTextCursor cursor = textCursor();
  // Taken from the selection's start, so a selection spanning several lines reports its first
  // line.
  return document()->findBlock(cursor.selectionStart()).blockNumber() + 1;
}

void ceView::goToLine(int line) {
  int count = document()->blockCount();
  // Past the end the message is shown and the last line is used instead.
  if (count < line) {
    prompts_.message(Text::kAppName, Text::kExceedLength, Buttons::Ok, Icon::None);
    line = count;
  }
  int target = line - 1;
  if (target < 0) target = currentLine() - 1;
  QTextCursor cursor(document()->findBlockByNumber(target));
  setTextCursor(cursor);
  keepContextAround(target);
  ensureCursorVisible();
  setFocus();
}

void ceView::keepContextAround(int line) {
  QScrollBar* bar = verticalScrollBar();
  // The number of whole lines that fit the viewport, at least 1.
  int visible = std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
  // At most 4 lines, and at most half of the remaining lines, so the target and its context fit on
  // both sides; a 5-line viewport gives 2.
  int context = std::min(kGotoContext, (visible - 1) / 2);
  if (line - context < bar->value()) bar->setValue(std::max(0, line - context));
  else if (line + context >= bar->value() + visible) bar->setValue(line + context - visible + 1);
}

bool ceView::findNext() {
  // An empty find text fails without a beep.
  if (find_.text.isEmpty()) return false;
  QTextDocument::FindFlags flags;
  if (!find_.down) flags |= QTextDocument::FindBackward;
  if (find_.matchCase) flags |= QTextDocument::FindCaseSensitively;
  // Searches from the cursor, selects the match and does not wrap around.
  if (find(find_.text, flags)) return true;
  QApplication::beep();
  return false;
}

void ceView::pickWordAt(int position) {
  QTextBlock block = document()->findBlock(position);
  if (!block.isValid()) return;
  // Only the first 512 characters of the line are looked at; a position beyond them is treated
  // like the end of the line.
  QString line = block.text().left(kPickLineLimit);
  qsizetype column = position - block.position();
  QTextCursor cursor = textCursor();
  // In "foo_bar(x)" a pick at column 4 grows to start 0 and end 7, giving "foo_bar".
  if (column < line.size() && line[column].isLetterOrNumber()) {
    qsizetype start = column, end = column;
    while (start > 0 && isWordCharacter(line[start - 1])) --start;
    while (end < line.size() && isWordCharacter(line[end])) ++end;
    cursor.setPosition(block.position() + int(start));
    cursor.setPosition(block.position() + int(end), QTextCursor::KeepAnchor);
    pickedWord_ = line.mid(start, end - start);
    emit pickedWordChanged();
  } else {
    // Not on a letter or digit: the single character is selected (nothing at the line's end), and
    // pickedWord_ and its signal are left unchanged.
    cursor.setPosition(position);
    if (column < line.size()) cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
  }
  setTextCursor(cursor);
  ensureCursorVisible();
}

void ceView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Other buttons keep the default double-click behaviour.
  if (event->button() != Qt::LeftButton) return QPlainTextEdit::mouseDoubleClickEvent(event);
  // The character under the pointer: the nearest cursor position may lie on
  // either side of it.
  QPoint point = event->position().toPoint();
  QTextCursor cursor = cursorForPosition(point);
  // The nearest cursor position may be to the right of the character clicked; then the previous
  // character is used, but never across the start of the line.
  if (point.x() < cursorRect(cursor).x() && cursor.positionInBlock() > 0)
    cursor.movePosition(QTextCursor::PreviousCharacter);
  pickWordAt(cursor.position());
  event->accept();
}

void ceView::markErrorLine(int line) {
  // A 1-based line; 0 marks none, since the painter compares it with the block number plus 1.
  errorLine_ = line;
  lineNumbers_->update();
}

void ceView::keyPressEvent(QKeyEvent* event) {
  // Ctrl or Alt combinations go to the default handling; Shift still counts as plain.
  bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    insertLineBreakWithIndent();
    return;
  }
  // When dedentClosingBrace does not apply, the brace is typed normally.
  if (plain && event->text() == QLatin1String("}") && dedentClosingBrace()) return;
  QPlainTextEdit::keyPressEvent(event);
}

// A new line starts with the white space of the line it breaks, one tab more
// after an opening brace.
void ceView::insertLineBreakWithIndent() {
  QTextCursor cursor = textCursor();
  QString before = cursor.block().text().left(cursor.positionInBlock());
  QString indent = leadingSpace(before);
  // Trimmed, so trailing spaces after the brace still count. Text after the cursor moves to the
  // new line unchanged, and the edit block makes the whole insertion one undo step.
  if (before.trimmed().endsWith(QLatin1Char('{'))) indent += QLatin1Char('\t');
  cursor.beginEditBlock();
  cursor.insertText(QStringLiteral("\n") + indent);
  cursor.endEditBlock();
  setTextCursor(cursor);
}

// A closing brace typed on a line of nothing but white space takes one
// indentation step back.
bool ceView::dedentClosingBrace() {
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection()) return false;
  QString before = cursor.block().text().left(cursor.positionInBlock());
  // An empty prefix or one containing anything but white space leaves normal typing.
  if (before.isEmpty() || !before.trimmed().isEmpty()) return false;
  // A trailing tab removes one tab; otherwise up to tabSize characters go. With six spaces and a
  // tab size of 4, four are removed and the brace follows two spaces.
  int remove = before.endsWith(QLatin1Char('\t')) ? 1 : int(std::min<qsizetype>(view_.tabSize, before.size()));
  cursor.beginEditBlock();
  cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, remove);
  // The inserted brace replaces the selected white space within one undo step.
  cursor.insertText(QStringLiteral("}"));
  cursor.endEditBlock();
  setTextCursor(cursor);
  return true;
}

void ceView::refreshHighlights() {
  // Every extra selection is rebuilt each time: the current line in full width, then at most one
  // pair of brackets.
  QList<QTextEdit::ExtraSelection> selections;
  QTextEdit::ExtraSelection line;
  line.format.setBackground(QColor(0xFF, 0xFA, 0xDC));
  line.format.setProperty(QTextFormat::FullWidthSelection, true);
  line.cursor = textCursor();
  line.cursor.clearSelection();
  selections.append(line);

  QString text = toPlainText();
  int position = textCursor().position();
  // The character after the cursor is tried first, then the one before; the break marks only the
  // first bracket found. A matched pair is green, an unmatched bracket red on its own.
  for (int at : {position, position - 1}) {
    if (at < 0 || at >= text.size() || (!kOpening.contains(text[at]) && !kClosing.contains(text[at]))) continue;
    int partner = matchingBracket(text, at);
    QColor colour = partner >= 0 ? QColor(0xB4, 0xEE, 0xB4) : QColor(0xFF, 0xB0, 0xB0);
    for (int p : {at, partner}) {
      if (p < 0) continue;
      QTextEdit::ExtraSelection bracket;
      bracket.format.setBackground(colour);
      bracket.cursor = QTextCursor(document());
      bracket.cursor.setPosition(p);
      bracket.cursor.setPosition(p + 1, QTextCursor::KeepAnchor);
      selections.append(bracket);
    }
    break;
  }
  setExtraSelections(selections);
}

int ceView::lineNumberAreaWidth() const {
  int digits = 1;
  // For example, 1234 lines give 4 digits, so the width is 12 + 4 digit widths; fewer than 3
  // digits are still sized as 3.
  for (int max = std::max(1, blockCount()); max >= 10; max /= 10) ++digits;
  return 12 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(3, digits);
}

void ceView::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  QRect area = contentsRect();
  // Places the margin over the viewport margin left by setViewportMargins, across the whole
  // height.
  lineNumbers_->setGeometry(QRect(area.left(), area.top(), lineNumberAreaWidth(), area.height()));
}

void ceView::paintLineNumbers(QPaintEvent* event) {
  QPainter painter(lineNumbers_);
  painter.fillRect(event->rect(), QColor(0xF0, 0xF0, 0xF0));
  QTextBlock block = firstVisibleBlock();
  int number = block.blockNumber();
  // Top and bottom are in viewport coordinates and advance block by block until past the bottom of
  // the dirty rectangle.
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  int bottom = top + qRound(blockBoundingRect(block).height());
  int current = currentLine() - 1;
  while (block.isValid() && top <= event->rect().bottom()) {
    if (block.isVisible() && bottom >= event->rect().top()) {
      int height = fontMetrics().height();
      if (number + 1 == errorLine_) {
        painter.setBrush(QColor(0xD0, 0x20, 0x20));
        painter.setPen(Qt::NoPen);
        // The error mark is a red dot half the line height, at the left edge.
        painter.drawEllipse(QRect(2, top + height / 4, height / 2, height / 2));
      }
      painter.setPen(number == current ? QColor(0x20, 0x20, 0x20) : QColor(0x90, 0x90, 0x90));
      // Numbers are right-aligned 4 pixels from the margin's edge, and the current line's number
      // is darker.
      painter.drawText(0, top, lineNumbers_->width() - 4, height, Qt::AlignRight, QString::number(number + 1));
    }
    block = block.next();
    top = bottom;
    bottom = top + qRound(blockBoundingRect(block).height());
    ++number;
  }
}

}  // namespace vantic::editor
