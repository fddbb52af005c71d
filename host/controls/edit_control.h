// "EDIT": a one-line edit (QLineEdit) or, with ES_MULTILINE, a multi-line
// one (QPlainTextEdit). Texts and positions are the platform's: a line
// break is "\r\n" and counts two positions. Typed characters follow the
// case and number styles; the text limit holds for typing and replacing.
// Tells the parent EN_CHANGE, EN_SETFOCUS, EN_KILLFOCUS and EN_MAXTEXT.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

#include "host/controls/control.h"

namespace vantic {

class EditControl : public Control {
  Q_OBJECT
 public:
  static EditControl* create(QWidget* parent, uint32_t style, const QString& text);
  int32_t send(const WindowMessage& message) override;
  QString text() const override;
  void setText(const QString& text) override;

  QLineEdit* line() const { return line_; }
  QPlainTextEdit* multi() const { return multi_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  EditControl(QWidget* widget, uint32_t style);
  QString plain() const;  // the widget's text, line breaks "\n"
  // Positions between the platform's text and the widget's.
  int32_t toPlatform(int32_t position) const;
  int32_t fromPlatform(int32_t position) const;
  void selection(int32_t& start, int32_t& end) const;  // widget positions
  void select(int32_t start, int32_t end);
  void replaceSelection(const QString& text);
  int32_t lineCount() const;
  int32_t lineIndex(int32_t line) const;
  int32_t lineLength(int32_t position) const;
  bool typed(const QString& text);
  int32_t room() const;  // how many more code units the limit allows

  uint32_t style_;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* multi_ = nullptr;
  int32_t limit_;
  char16_t passwordChar_ = 0;
  bool settingText_ = false;
};

}  // namespace vantic
