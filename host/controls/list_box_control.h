// "LISTBOX": a list of text items with one selection (QListView). With
// LBS_SORT added items take their sorted place; with LBS_NOTIFY the parent
// hears LBN_SELCHANGE when the user changes the selection, LBN_DBLCLK, and
// LBN_SETFOCUS and LBN_KILLFOCUS.
#pragma once

#include <QListView>
#include <QStandardItemModel>

#include "host/controls/control.h"
#include "host/controls/item_strings.h"

namespace vantic {

class ListBoxControl : public Control {
  Q_OBJECT
 public:
  static ListBoxControl* create(QWidget* parent, uint32_t style);
  int32_t send(const WindowMessage& message) override;

  QListView* view() const { return view_; }

 private:
  ListBoxControl(QListView* view, QStandardItemModel* model, uint32_t style);
  int32_t currentSelection() const;
  int32_t setSelection(int32_t index);
  int32_t topIndex() const;
  // Runs a change of the items without notices; a deleted selected item
  // leaves no selection.
  template <class F>
  int32_t changeItems(F change, int32_t removed = -1);

  QListView* view_;
  ItemStrings items_;
  bool notifies_;
  bool applet_ = false;  // the applet is changing the selection: no notice
};

}  // namespace vantic
