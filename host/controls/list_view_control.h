// "SysListView32": a list of rows in columns with a header (the report
// view, QTreeWidget). Its messages that take a record of the platform take
// a text here: LVM_INSERTCOLUMN the column's title, LVM_INSERTITEM and
// LVM_SETITEMTEXT the row's cells separated by TAB. Its key and pen input
// is not forwarded and it sends no notification that becomes an event.
#pragma once

#include <QTreeWidget>

#include "host/controls/control.h"

namespace vantic {

class ListViewControl : public Control {
  Q_OBJECT
 public:
  static ListViewControl* create(QWidget* parent, uint32_t style);
  int32_t send(const WindowMessage& message) override;

  QTreeWidget* tree() const { return tree_; }

 private:
  explicit ListViewControl(QTreeWidget* tree) : Control(tree), tree_(tree) {}
  int32_t insertColumn(int32_t index, const QString& title);
  int32_t deleteColumn(int32_t index);
  void setCells(QTreeWidgetItem* item, const QString& cells);
  int32_t nextItem(int32_t start, uint32_t flags) const;

  QTreeWidget* tree_;
  QStringList titles_;
};

}  // namespace vantic
