/*
 * Keeps the items of a list box or combo box as rows of a QStandardItemModel, each a read-only
 * item holding its text and a 32-bit value under a private role. Every method reads the model's
 * current row count, so valid() and the index rules judge against whatever the model holds at that
 * moment.
 */
#include "host/controls/item_strings.h"

namespace vantic {
namespace {

constexpr int kDataRole = Qt::UserRole + 1;

}  // namespace

QStandardItem* ItemStrings::newItem(const QString& text) const {
  auto* item = new QStandardItem(text);
  item->setEditable(false);
  // A new item starts with the value 0, so data() answers 0, not -1, for an item that was never
  // given a value.
  item->setData(0, kDataRole);
  return item;
}

int32_t ItemStrings::add(const QString& text) {
  int32_t at = count();
  // Sorted adding scans from the top without regard to case and stops at the first item that sorts
  // after the text: adding "b" to a, B, c passes "a" and the equal "B" and answers 2.
  if (sorted_) {
    // After the items that sort before it or equal to it.
    at = 0;
    while (at < count() && QString::compare(this->text(at), text, Qt::CaseInsensitive) <= 0) ++at;
  }
  model_->insertRow(at, newItem(text));
  return at;
}

int32_t ItemStrings::insert(int32_t index, const QString& text) {
  if (index == -1) index = count();
  if (index < 0 || index > count()) return -1;
  model_->insertRow(index, newItem(text));
  return index;
}

int32_t ItemStrings::remove(int32_t index) {
  if (!valid(index)) return -1;
  model_->removeRow(index);
  return count();
}

QString ItemStrings::text(int32_t index) const {
  return valid(index) ? model_->item(index)->text() : QString();
}

int32_t ItemStrings::find(int32_t start, const QString& text, bool exact) const {
  int32_t n = count();
  // Turning a bad start into -1 makes the first probe row 0.
  if (!valid(start)) start = -1;
  for (int32_t step = 1; step <= n; ++step) {
    // The modulo wraps so each row is tried once, start itself last: with 4 items and start 2 the
    // order is 3, 0, 1, 2. With no items the loop never runs and the modulo by zero is never
    // reached.
    int32_t i = (start + step) % n;
    QString item = this->text(i);
    // In the prefix search an empty text matches any item, so it answers the row right after
    // start.
    bool match = exact ? item.compare(text, Qt::CaseInsensitive) == 0 : item.startsWith(text, Qt::CaseInsensitive);
    if (match) return i;
  }
  return -1;
}

int32_t ItemStrings::data(int32_t index) const {
  return valid(index) ? model_->item(index)->data(kDataRole).toInt() : -1;
}

int32_t ItemStrings::setData(int32_t index, int32_t value) {
  if (!valid(index)) return -1;
  model_->item(index)->setData(value, kDataRole);
  return 0;
}

}  // namespace vantic
