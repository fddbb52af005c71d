/*
 * Puts a platform list box on a single-selection QListView whose rows live in an ItemStrings over
 * the view's model. send() maps each message onto ItemStrings or onto the view's selection and
 * scroll position, and answers with the platform's result codes. The applet_ flag marks changes
 * the applet makes itself, so the selection-changed signal they raise brings no LBN_SELCHANGE;
 * only user changes do, and only when the style asked for notices.
 */
#include "host/controls/list_box_control.h"

#include "builtins/ui/control_messages.h"

namespace vantic {

ListBoxControl* ListBoxControl::create(QWidget* parent, uint32_t style) {
  auto* view = new QListView(parent);
  auto* model = new QStandardItemModel(view);
  view->setModel(model);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setUniformItemSizes(true);
  // The border and scroll bars follow the creation style; without WS_VSCROLL or WS_HSCROLL that
  // bar never shows.
  view->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
  view->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  view->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  return new ListBoxControl(view, model, style);
}

ListBoxControl::ListBoxControl(QListView* view, QStandardItemModel* model, uint32_t style)
    : Control(view), view_(view), items_(model, style & LBS_SORT), notifies_(style & LBS_NOTIFY) {
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // The selection model emits this signal synchronously inside the applet's own calls, so the
    // flag is still raised when it arrives and the notice is dropped.
    if (notifies_ && !applet_) notify(LBN_SELCHANGE);
  });
  connect(view_, &QListView::doubleClicked, this, [this] {
    if (notifies_) notify(LBN_DBLCLK);
  });
  notifyFocus(*this, view_, [this](bool in) {
    if (notifies_) notify(in ? LBN_SETFOCUS : LBN_KILLFOCUS);
  });
}

int32_t ListBoxControl::currentSelection() const {
  QModelIndexList selected = view_->selectionModel()->selectedRows();
  return selected.isEmpty() ? LB_ERR : selected.first().row();
}

int32_t ListBoxControl::setSelection(int32_t index) {
  // -1 is the one out-of-range value accepted: it clears the selection instead of selecting a row.
  if (index != -1 && !items_.valid(index)) return LB_ERR;
  // Raised around the selection calls so the selectionChanged they emit sends no LBN_SELCHANGE.
  applet_ = true;
  if (index == -1) {
    view_->selectionModel()->clearSelection();
  } else {
    QModelIndex at = view_->model()->index(index, 0);
    view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    view_->scrollTo(at);
  }
  applet_ = false;
  return index == -1 ? LB_ERR : index;  // -1 clears the selection and still answers LB_ERR
}

template <class F>
int32_t ListBoxControl::changeItems(F change, int32_t removed) {
  applet_ = true;
  // The selection is read before the change so a removal can be compared with it: selected 2 and
  // removed 2 with a successful remove (result at least 0) clears the selection. For every message
  // but LB_DELETESTRING removed stays -1, and then selected equals LB_ERR, which the first test
  // excludes.
  int32_t selected = currentSelection();
  int32_t result = change();
  if (selected != LB_ERR && selected == removed && result >= 0) view_->selectionModel()->clear();
  applet_ = false;
  return result;
}

int32_t ListBoxControl::topIndex() const {
  // The row under a point just inside the top-left corner is the first visible one; an empty view
  // has no row there and answers 0.
  QModelIndex top = view_->indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : 0;
}

int32_t ListBoxControl::send(const WindowMessage& m) {
  auto index = int32_t(m.wParam);
  switch (m.number) {
    case LB_ADDSTRING: return changeItems([&] { return items_.add(textOf(m.lText)); });
    case LB_INSERTSTRING: return changeItems([&] { return items_.insert(index, textOf(m.lText)); });
    case LB_DELETESTRING: return changeItems([&] { return items_.remove(index); }, index);
    case LB_RESETCONTENT:
      return changeItems([&] {
        items_.clear();
        return 0;
      });
    case LB_GETCOUNT: return items_.count();
    case LB_GETCURSEL: return currentSelection();
    case LB_SETCURSEL: return setSelection(index);
    // The length counts UTF-16 units, the same units LB_GETTEXT copies.
    case LB_GETTEXTLEN: return items_.valid(index) ? int32_t(items_.text(index).size()) : LB_ERR;
    case LB_GETTEXT: {
      if (!items_.valid(index)) return LB_ERR;
      QString text = items_.text(index);
      // The limit handed to readOut is one more than the text's length, while the answer is the
      // length without that extra unit.
      readOut(text, m, uint32_t(text.size()) + 1);
      return int32_t(text.size());
    }
    case LB_FINDSTRING: return items_.find(index, textOf(m.lText), false);
    case LB_FINDSTRINGEXACT: return items_.find(index, textOf(m.lText), true);
    case LB_SELECTSTRING: {
      int32_t found = items_.find(index, textOf(m.lText), false);
      // Selecting goes through setSelection, so it answers the found index and sends no
      // LBN_SELCHANGE.
      return found < 0 ? LB_ERR : setSelection(found);
    }
    case LB_GETITEMDATA: return items_.data(index);
    case LB_SETITEMDATA: return items_.setData(index, m.lParam);
    case LB_GETTOPINDEX: return topIndex();
    case LB_SETTOPINDEX:
      if (!items_.valid(index)) return LB_ERR;
      // Scrolls so the row sits at the top; the answer is 0 whether or not the view could move
      // that far.
      view_->scrollTo(view_->model()->index(index, 0), QAbstractItemView::PositionAtTop);
      return 0;
    default: return Control::send(m);
  }
}

}  // namespace vantic
