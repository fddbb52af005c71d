// "BUTTON": push buttons (QPushButton), check boxes and three-state boxes
// (QCheckBox), radio buttons (QRadioButton) and group boxes (QGroupBox), by
// the kind in the style's low four bits. Automatic kinds change their own
// check state when clicked; the others leave it to the applet. A click
// tells the parent BN_CLICKED.
#pragma once

#include <QAbstractButton>

#include "host/controls/control.h"

namespace vantic {

class ButtonControl : public Control {
  Q_OBJECT
 public:
  static ButtonControl* create(QWidget* parent, uint32_t style, const QString& text);
  int32_t send(const WindowMessage& message) override;
  QString text() const override;
  void setText(const QString& text) override;

 private:
  ButtonControl(QWidget* widget, QAbstractButton* button);
  int32_t checkState() const;
  void setCheckState(int32_t state);

  QAbstractButton* button_;  // null for a group box
};

}  // namespace vantic
