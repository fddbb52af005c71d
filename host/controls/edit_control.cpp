/*
 * Builds the EDIT control on a QLineEdit or QPlainTextEdit, chosen by the style, and answers the
 * edit messages. It converts between the widget's text, where a line break is one "\n", and the
 * platform's "\r\n" form. Exactly one of line_ and multi_ is set, and each method branches on
 * which. Typing passes through eventFilter, which applies the number, case and limit styles before
 * the widget sees the key, and EM_REPLACESEL cuts its text to room(). settingText_ keeps an
 * applet's setText on a multi-line edit from sending EN_CHANGE.
 */
#include "host/controls/edit_control.h"

#include <climits>

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>

#include "builtins/ui/control_messages.h"

namespace vantic {
namespace {

constexpr int32_t kDefaultLineLimit = 30000;  // a one-line edit's limit until EM_LIMITTEXT
// This is also a multi-line edit's starting limit and the ceiling for EM_LIMITTEXT.
constexpr int32_t kLargestLimit = 0x7FFFFFFE;

Qt::Alignment alignmentOf(uint32_t style) {
  // ES_RIGHT wins over ES_CENTER when both are set.
  if (style & ES_RIGHT) return Qt::AlignRight;
  if (style & ES_CENTER) return Qt::AlignHCenter;
  return Qt::AlignLeft;
}

bool printable(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  return true;
}

}  // namespace

EditControl* EditControl::create(QWidget* parent, uint32_t style, const QString& text) {
  if (style & ES_MULTILINE) {
    auto* edit = new QPlainTextEdit(parent);
    // The edit wraps at the widget's width unless either style asks for horizontal scrolling.
    bool wraps = !(style & (ES_AUTOHSCROLL | WS_HSCROLL));
    edit->setLineWrapMode(wraps ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    edit->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    QTextOption option = edit->document()->defaultTextOption();
    option.setAlignment(alignmentOf(style));
    edit->document()->setDefaultTextOption(option);
    edit->setReadOnly(style & ES_READONLY);
    auto* control = new EditControl(edit, style);
    // Going through setText strips "\r" from the initial text and sends no EN_CHANGE.
    control->setText(text);
    return control;
  }
  auto* edit = new QLineEdit(parent);
  edit->setFrame(style & WS_BORDER);
  edit->setAlignment(alignmentOf(style) | Qt::AlignVCenter);
  edit->setReadOnly(style & ES_READONLY);
  auto* control = new EditControl(edit, style);
  if (style & ES_PASSWORD) {
    // The stored character is what EM_GETPASSWORDCHAR reports. The widget shows its own password
    // echo.
    control->passwordChar_ = u'*';
    edit->setEchoMode(QLineEdit::Password);
  }
  edit->setText(text);
  return control;
}

EditControl::EditControl(QWidget* widget, uint32_t style)
    : Control(widget),
      style_(style),
      line_(qobject_cast<QLineEdit*>(widget)),
      multi_(qobject_cast<QPlainTextEdit*>(widget)),
      limit_(line_ ? kDefaultLineLimit : kLargestLimit) {
  if (line_) {
    // The line edit enforces the limit itself. A multi-line edit is held to it only by typed() and
    // EM_REPLACESEL.
    line_->setMaxLength(limit_);
    connect(line_, &QLineEdit::textChanged, this, [this] { notify(EN_CHANGE); });
  } else {
    connect(multi_, &QPlainTextEdit::textChanged, this, [this] {
      if (!settingText_) notify(EN_CHANGE);
    });
  }
  // Besides the focus watch below, the control filters its own widget's key presses.
  widget->installEventFilter(this);
  notifyFocus(*this, widget, [this](bool in) { notify(in ? EN_SETFOCUS : EN_KILLFOCUS); });
}

QString EditControl::plain() const { return line_ ? line_->text() : multi_->toPlainText(); }

QString EditControl::text() const {
  QString t = plain();
  if (multi_) t.replace(u'\n', QStringLiteral("\r\n"));
  return t;
}

void EditControl::setText(const QString& text) {
  if (line_) {
    line_->setText(text);
    return;
  }
  // A multi-line edit tells no change for a text set by the applet.
  settingText_ = true;
  multi_->setPlainText(QString(text).remove(u'\r'));
  settingText_ = false;
}

int32_t EditControl::toPlatform(int32_t position) const {
  if (line_) return position;
  QString t = plain();
  // Each "\n" before the position adds one. For example, widget position 4 in "ab\ncd" is platform
  // position 5.
  return position + int32_t(QStringView(t).left(position).count(u'\n'));
}

int32_t EditControl::fromPlatform(int32_t position) const {
  if (line_) return std::clamp<int32_t>(position, 0, int32_t(line_->text().size()));
  QString t = plain();
  int32_t platform = 0;
  // Walks the text summing platform widths until the sum passes the position. In "ab\ncd",
  // platform 3 (between "\r" and "\n") gives 2, the break itself, and platform 4 gives 3. Negative
  // positions give 0, and positions past the end give the length.
  for (int32_t i = 0; i < t.size(); ++i) {
    platform += t[i] == u'\n' ? 2 : 1;
    if (platform > position) return i;
  }
  return int32_t(t.size());
}

void EditControl::selection(int32_t& start, int32_t& end) const {
  if (line_) {
    if (line_->hasSelectedText()) {
      start = line_->selectionStart();
      end = line_->selectionEnd();
    } else {
      // Without a selection, both ends are the caret.
      start = end = line_->cursorPosition();
    }
    return;
  }
  QTextCursor cursor = multi_->textCursor();
  start = cursor.selectionStart();
  end = cursor.selectionEnd();
}

void EditControl::select(int32_t start, int32_t end) {
  if (line_) {
    // A line edit takes a start and a length rather than two ends.
    line_->setSelection(start, end - start);
    return;
  }
  QTextCursor cursor = multi_->textCursor();
  cursor.setPosition(start);
  // The anchor stays at start, so the caret ends at end.
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  multi_->setTextCursor(cursor);
}

void EditControl::replaceSelection(const QString& text) {
  if (line_) line_->insert(text);
  else multi_->insertPlainText(QString(text).remove(u'\r'));
}

int32_t EditControl::room() const {
  int32_t start, end;
  selection(start, end);
  // The text is counted in platform units, minus the selected span that typing would replace. For
  // example, limit 10 with "abcdef" and "cd" selected gives 10 - (6 - 2) = 6.
  int64_t used = int64_t(text().size()) - (toPlatform(end) - toPlatform(start));
  return int32_t(std::max<int64_t>(0, limit_ - used));
}

int32_t EditControl::lineCount() const { return line_ ? 1 : multi_->document()->blockCount(); }

int32_t EditControl::lineIndex(int32_t line) const {
  if (line_) return line == 0 || line == -1 ? 0 : -1;
  QTextBlock block = line == -1 ? multi_->textCursor().block() : multi_->document()->findBlockByNumber(line);
  return block.isValid() ? toPlatform(block.position()) : -1;
}

int32_t EditControl::lineLength(int32_t position) const {
  if (line_) return int32_t(line_->text().size());
  QTextBlock block = position == -1 ? multi_->textCursor().block()
                                    : multi_->document()->findBlock(fromPlatform(position));
  // The length of a QTextBlock counts its trailing separator, hence the minus one. The position
  // comes in platform units and is converted to the widget's first.
  return block.isValid() ? block.length() - 1 : 0;
}

// A typed text: digits only with ES_NUMBER, the case of ES_UPPERCASE and
// ES_LOWERCASE, and the text limit. True when the key was taken here.
bool EditControl::typed(const QString& text) {
  // With ES_NUMBER a non-digit is swallowed, because returning true drops the key.
  if ((style_ & ES_NUMBER))
    for (QChar c : text)
      if (!c.isDigit()) return true;
  // When there is too little room, the whole key is dropped and the parent hears EN_MAXTEXT.
  if (room() < text.size()) {
    notify(EN_MAXTEXT);
    return true;
  }
  QString converted = (style_ & ES_UPPERCASE) ? text.toUpper() : (style_ & ES_LOWERCASE) ? text.toLower() : text;
  // Unchanged text is left to the widget. Converted text is inserted here in place of the key.
  if (converted == text) return false;
  replaceSelection(converted);
  return true;
}

bool EditControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched != widget() || event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Shortcuts with Ctrl or Alt pass through untouched.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  bool readOnly = line_ ? line_->isReadOnly() : multi_->isReadOnly();
  // Read-only edits and non-printing keys go to the widget. A true result from typed() consumes
  // the key.
  return !readOnly && printable(key->text()) && typed(key->text());
}

int32_t EditControl::send(const WindowMessage& m) {
  switch (m.number) {
    case EM_GETSEL: {
      int32_t start, end;
      selection(start, end);
      // Both ends are reported in platform positions.
      return makeLong(toPlatform(start), toPlatform(end));
    }
    case EM_SETSEL: {
      int32_t start, end;
      selection(start, end);
      // A start of -1 drops the selection and leaves the caret at the selection's end.
      if (int32_t(m.wParam) == -1) {
        select(end, end);  // no selection, the caret stays
        return 0;
      }
      int32_t length = int32_t(text().size());
      // The start is clamped to the text, and an end below 0 means the text's end. For example,
      // (2, -1) on "abcde" selects "cde".
      int32_t from = std::clamp<int32_t>(int32_t(m.wParam), 0, length);
      int32_t to = m.lParam < 0 ? length : std::min(m.lParam, length);
      select(fromPlatform(from), fromPlatform(to));
      return 0;
    }
    // The inserted text is cut to the room left. With room for 5, only the first 5 units go in.
    case EM_REPLACESEL: replaceSelection(textOf(m.lText).left(room())); return 0;
    case EM_LIMITTEXT:
      // 0, or anything above kLargestLimit, gives the largest limit. A multi-line edit has no
      // widget limit, so there the value acts only through room().
      limit_ = m.wParam == 0 || m.wParam > uint32_t(kLargestLimit) ? kLargestLimit : int32_t(m.wParam);
      if (line_) line_->setMaxLength(limit_);
      return 0;
    case EM_GETLINECOUNT: return lineCount();
    case EM_LINEINDEX: return lineIndex(int32_t(m.wParam));
    case EM_LINELENGTH: return lineLength(int32_t(m.wParam));
    case EM_SETREADONLY:
      if (line_) line_->setReadOnly(m.wParam != 0);
      else multi_->setReadOnly(m.wParam != 0);
      return 1;
    case EM_CANUNDO: return (line_ ? line_->isUndoAvailable() : multi_->document()->isUndoAvailable()) ? 1 : 0;
    case EM_UNDO:
      // With nothing to undo, the call returns 0 and changes nothing.
      if (line_ ? !line_->isUndoAvailable() : !multi_->document()->isUndoAvailable()) return 0;
      if (line_) line_->undo();
      else multi_->undo();
      return 1;
    case EM_SETPASSWORDCHAR:
      if (line_) {
        passwordChar_ = char16_t(m.wParam);
        // Only a one-line edit takes a password character, and 0 turns the mask off.
        line_->setEchoMode(passwordChar_ ? QLineEdit::Password : QLineEdit::Normal);
      }
      return 0;
    case EM_GETPASSWORDCHAR: return passwordChar_;
    default: return Control::send(m);
  }
}

}  // namespace vantic
