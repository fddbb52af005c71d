// "COMBOBOX": a list of items with an edit field (CBS_SIMPLE, CBS_DROPDOWN)
// or without one (CBS_DROPDOWNLIST), shown as a QComboBox. With CBS_SORT
// added items take their sorted place. The parent hears CBN_SELCHANGE when
// the user picks an item, CBN_EDITCHANGE when the user edits the text,
// CBN_DROPDOWN and CBN_CLOSEUP, CBN_SETFOCUS and CBN_KILLFOCUS.
#pragma once

#include <QComboBox>

#include "host/controls/control.h"
#include "host/controls/item_strings.h"

namespace vantic {

class ComboBoxControl : public Control {
  Q_OBJECT
 public:
  static ComboBoxControl* create(QWidget* parent, uint32_t style, const QString& text);
  int32_t send(const WindowMessage& message) override;
  QString text() const override;
  void setText(const QString& text) override;

  QComboBox* combo() const { return combo_; }

 private:
  ComboBoxControl(QComboBox* combo, uint32_t style);
  int32_t setSelection(int32_t index);
  // Runs a change of the items; the selection stays as the platform keeps
  // it (an added item is not selected, a deleted selected item leaves none).
  template <class F>
  int32_t changeItems(F change, int32_t removed = -1);

  QComboBox* combo_;
  ItemStrings items_;
  bool applet_ = false;  // the applet is changing the items or selection: no notice
};

}  // namespace vantic
