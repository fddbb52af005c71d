// "STATIC": a text label (QLabel) with the left, centred or right alignment
// of its style; with SS_NOTIFY a tap tells the parent STN_CLICKED.
#pragma once

#include <QLabel>

#include "host/controls/control.h"

namespace vantic {

class StaticControl : public Control {
  Q_OBJECT
 public:
  static StaticControl* create(QWidget* parent, uint32_t style, const QString& text);
  QString text() const override { return label_->text(); }
  void setText(const QString& text) override { label_->setText(text); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  StaticControl(QLabel* label, bool notifies);
  QLabel* label_;
};

}  // namespace vantic
