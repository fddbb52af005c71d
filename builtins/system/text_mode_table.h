// The text mode of each file handle: 1 is UTF-16 little-endian text, any
// other mode (and a handle without an entry) is text in the ANSI code page.
// Only file_read_text and file_write_text look at it. One table per Machine:
// `machine.state<TextModeTable>()`.
#pragma once

#include <cstdint>
#include <map>

namespace vantic {

class TextModeTable {
 public:
  static constexpr int32_t kUtf16 = 1;

  // Adds an entry; a handle that already has one keeps its mode.
  void add(int32_t handle, int32_t mode) { modes_.emplace(handle, mode); }
  void remove(int32_t handle) { modes_.erase(handle); }
  // The handle's mode; 0 when it has no entry.
  int32_t mode(int32_t handle) const {
    auto it = modes_.find(handle);
    return it == modes_.end() ? 0 : it->second;
  }

 private:
  std::map<int32_t, int32_t> modes_;
};

}  // namespace vantic
