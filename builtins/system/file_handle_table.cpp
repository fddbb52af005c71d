#include "builtins/system/file_handle_table.h"

#include <unistd.h>

namespace vantic {

FileHandleTable::~FileHandleTable() {
  for (auto& [handle, entry] : entries_) ::close(entry.descriptor);
}

int32_t FileHandleTable::add(int descriptor, HandleKind kind) {
  // After 2^31 - 1 handles the numbers start again at 1, skipping those
  // still in use.
  while (entries_.count(next_)) next_ = next_ == INT32_MAX ? 1 : next_ + 1;
  int32_t handle = next_;
  next_ = next_ == INT32_MAX ? 1 : next_ + 1;
  entries_[handle] = {descriptor, kind};
  return handle;
}

int FileHandleTable::descriptor(int32_t handle) const {
  if (handle == kNone) return FileStream::kNoFile;
  auto it = entries_.find(handle);
  return it == entries_.end() ? kRefusedDescriptor : it->second.descriptor;
}

bool FileHandleTable::holds(int32_t handle, HandleKind kind) const {
  auto it = entries_.find(handle);
  return it != entries_.end() && it->second.kind == kind;
}

bool FileHandleTable::close(int32_t handle) {
  auto it = entries_.find(handle);
  if (it == entries_.end()) return false;
  int fd = it->second.descriptor;
  entries_.erase(it);
  return ::close(fd) == 0;
}

}  // namespace vantic
