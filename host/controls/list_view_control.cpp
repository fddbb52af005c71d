/*
 * Backs the report-style list view with a flat QTreeWidget whose top-level items are the rows,
 * while titles_ is the list of columns. Inserting or deleting a column shifts each row's cell
 * texts by hand so cells stay under their titles. A row's texts arrive as one TAB-separated string
 * that setCells splits into cells. send() answers with counts, indexes, 1 or 0 for done or not, or
 * -1.
 */
#include "host/controls/list_view_control.h"

#include "builtins/ui/control_messages.h"

namespace vantic {

ListViewControl* ListViewControl::create(QWidget* parent, uint32_t style) {
  auto* tree = new QTreeWidget(parent);
  tree->setRootIsDecorated(false);
  tree->setUniformRowHeights(true);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  // A new view has no columns until the applet inserts them.
  tree->setColumnCount(0);
  tree->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
  return new ListViewControl(tree);
}

int32_t ListViewControl::insertColumn(int32_t index, const QString& title) {
  if (index < 0) return -1;
  // An index past the end appends: with 2 columns, inserting at 5 lands at 2 and answers 2.
  index = std::min<int32_t>(index, int32_t(titles_.size()));
  titles_.insert(index, title);
  tree_->setColumnCount(int(titles_.size()));
  tree_->setHeaderLabels(titles_);
  for (int row = 0; row < tree_->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = tree_->topLevelItem(row);
    // Shifting from the last column downwards keeps each text from being overwritten before it
    // moves: with 3 columns after inserting at 1, column 2 takes column 1's text, then column 1 is
    // emptied.
    for (int c = int(titles_.size()) - 1; c > index; --c) item->setText(c, item->text(c - 1));
    item->setText(index, QString());
  }
  return index;
}

int32_t ListViewControl::deleteColumn(int32_t index) {
  // A bad index changes nothing and answers 0.
  if (index < 0 || index >= titles_.size()) return 0;
  for (int row = 0; row < tree_->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = tree_->topLevelItem(row);
    // Each text moves one column left before the title is removed and the column count drops.
    for (int c = index; c + 1 < titles_.size(); ++c) item->setText(c, item->text(c + 1));
  }
  titles_.removeAt(index);
  tree_->setColumnCount(int(titles_.size()));
  tree_->setHeaderLabels(titles_);
  return 1;
}

void ListViewControl::setCells(QTreeWidgetItem* item, const QString& cells) {
  QStringList parts = cells.split(u'\t');
  // Texts beyond the column count are dropped, but with no columns one cell is still filled:
  // "a\tb\tc" on 2 columns fills 2 cells, on 0 columns it fills 1.
  for (int c = 0; c < parts.size() && c < std::max<int>(1, int(titles_.size())); ++c) item->setText(c, parts[c]);
}

int32_t ListViewControl::nextItem(int32_t start, uint32_t flags) const {
  // A start of -1, or any negative start, begins at row 0; without LVNI_SELECTED the first row
  // after start answers.
  for (int32_t row = std::max(start + 1, 0); row < tree_->topLevelItemCount(); ++row)
    if (!(flags & LVNI_SELECTED) || tree_->topLevelItem(row)->isSelected()) return row;
  return -1;
}

int32_t ListViewControl::send(const WindowMessage& m) {
  auto index = int32_t(m.wParam);
  int32_t count = tree_->topLevelItemCount();
  switch (m.number) {
    case LVM_GETITEMCOUNT: return count;
    case LVM_INSERTCOLUMN: return insertColumn(index, textOf(m.lText));
    case LVM_DELETECOLUMN: return deleteColumn(index);
    case LVM_INSERTITEM: {
      if (index < 0) return -1;
      // A negative index is refused, and one past the end appends.
      index = std::min(index, count);
      auto* item = new QTreeWidgetItem;
      setCells(item, textOf(m.lText));
      tree_->insertTopLevelItem(index, item);
      return index;
    }
    case LVM_SETITEMTEXT:
      if (index < 0 || index >= count) return 0;
      setCells(tree_->topLevelItem(index), textOf(m.lText));
      return 1;
    case LVM_DELETEITEM:
      if (index < 0 || index >= count) return 0;
      // takeTopLevelItem gives the item back without freeing it, so it is deleted here.
      delete tree_->takeTopLevelItem(index);
      return 1;
    case LVM_DELETEALLITEMS: tree_->clear(); return 1;
    case LVM_GETNEXTITEM: return nextItem(index, uint32_t(m.lParam));
    case LVM_GETSELECTEDCOUNT: return int32_t(tree_->selectedItems().size());
    default: return Control::send(m);
  }
}

}  // namespace vantic
