/*
 * Keeps the window entries in one mutex-guarded vector that each lookup scans linearly. add hands
 * out handles counting up from 0x100, and widget destruction removes the entry. Because no handle
 * is 0, 0 can stand for "no window".
 */
#include "host/window_table.h"

#include <algorithm>

namespace vantic {

uint32_t WindowTable::add(QWidget* widget, int32_t id, Place place) {
  uint32_t handle;
  {
    std::lock_guard lock(mutex_);
    handle = nextHandle_++;
    entries_.push_back({handle, id, place, widget});
  }
  // The lambda captures this, so the table has to outlive every widget it records.
  QObject::connect(widget, &QObject::destroyed, [this, handle] { remove(handle); });
  return handle;
}

void WindowTable::remove(uint32_t handle) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [handle](const Entry& e) { return e.handle == handle; });
}

QWidget* WindowTable::widget(uint32_t handle) const {
  std::lock_guard lock(mutex_);
  for (const Entry& e : entries_)
    if (e.handle == handle) return e.widget.data();
  return nullptr;
}

uint32_t WindowTable::handleOf(const QWidget* widget) const {
  std::lock_guard lock(mutex_);
  for (const Entry& e : entries_)
    if (e.widget == widget) return e.handle;
  // A widget that is not in the table gives 0, which is never a handle.
  return 0;
}

int32_t WindowTable::idOf(uint32_t handle) const {
  std::lock_guard lock(mutex_);
  for (const Entry& e : entries_)
    if (e.handle == handle) return e.id;
  return 0;
}

uint32_t WindowTable::findById(int32_t id) const {
  std::lock_guard lock(mutex_);
  auto with = [&](Place place) {
    return [place, id](const Entry& e) { return e.place == place && e.id == id; };
  };
  // Identifier 1 matches the Main entry by its place, whatever identifier that entry was given.
  if (id == 1) {
    auto main = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.place == Place::Main; });
    if (main != entries_.end()) return main->handle;
  }
  // Forward search: the earliest-added child with the identifier wins.
  auto child = std::find_if(entries_.begin(), entries_.end(), with(Place::Child));
  if (child != entries_.end()) return child->handle;
  // Reverse search: the most recently added top-level window with the identifier wins.
  auto top = std::find_if(entries_.rbegin(), entries_.rend(), with(Place::TopLevel));
  if (top != entries_.rend()) return top->handle;
  return 0;
}

std::vector<uint32_t> WindowTable::handlesInRange(uint32_t first, uint32_t last) const {
  std::lock_guard lock(mutex_);
  std::vector<uint32_t> handles;
  uint32_t main = 0;
  for (const Entry& e : entries_) {
    // The identifier is compared unsigned, so -1 becomes 0xFFFFFFFF and falls only in ranges
    // reaching that high.
    if (e.place == Place::Nested || uint32_t(e.id) < first || uint32_t(e.id) > last) continue;
    if (e.place == Place::Main) main = e.handle;
    else handles.push_back(e.handle);
  }
  // The main window is held back during the loop so that it comes last.
  if (main) handles.push_back(main);
  return handles;
}

}  // namespace vantic
