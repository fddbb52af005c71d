// The bitmaps an applet holds, by the integers it was given. Handles start
// at 1 and are not reused while the table lives, so a stale handle never
// names a bitmap loaded later; an integer the table does not know names no
// bitmap. Bitmaps go only with bmp_delete, or all together when the run
// ends. One table per Machine: `machine.state<BitmapTable>()`.
#pragma once

#include <cstdint>
#include <unordered_map>

#include <QImage>

namespace vantic {

class BitmapTable {
 public:
  int32_t add(QImage image) {
    int32_t handle = next_++;
    entries_.emplace(handle, std::move(image));
    return handle;
  }
  const QImage* find(int32_t handle) const {
    auto it = entries_.find(handle);
    return it == entries_.end() ? nullptr : &it->second;
  }
  bool close(int32_t handle) { return entries_.erase(handle) != 0; }
  size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<int32_t, QImage> entries_;
  int32_t next_ = 1;
};

}  // namespace vantic
