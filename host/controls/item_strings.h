// The item rules that list boxes and combo boxes share, over the model that
// shows the items: sorted or appended adding, insertion, deletion, the
// search by prefix or whole text (without regard to case, starting after an
// item and going round), and a 32-bit value kept with each item. Results
// follow the platform: -1 (LB_ERR, CB_ERR) for a bad index.
#pragma once

#include <cstdint>

#include <QStandardItemModel>
#include <QString>

namespace vantic {

class ItemStrings {
 public:
  ItemStrings(QStandardItemModel* model, bool sorted) : model_(model), sorted_(sorted) {}

  int32_t count() const { return int32_t(model_->rowCount()); }
  bool valid(int32_t index) const { return index >= 0 && index < count(); }
  // Index of the new item: its sorted place, or the end.
  int32_t add(const QString& text);
  // At `index` (-1: the end); -1 when the index is beyond the end.
  int32_t insert(int32_t index, const QString& text);
  // The count left, or -1.
  int32_t remove(int32_t index);
  void clear() { model_->removeRows(0, model_->rowCount()); }
  QString text(int32_t index) const;
  // First item after `start` (-1 or out of range: from the top) whose text
  // begins with `text`, or equals it when `exact`; -1 when none does.
  int32_t find(int32_t start, const QString& text, bool exact) const;
  int32_t data(int32_t index) const;
  int32_t setData(int32_t index, int32_t value);

 private:
  QStandardItem* newItem(const QString& text) const;

  QStandardItemModel* model_;
  bool sorted_;
};

}  // namespace vantic
