#include "builtins/system/file_handle_table.h"

#include <unistd.h>

namespace vantic {
namespace {

// Closes what an entry holds: its port, or its descriptor.
bool release(int descriptor, SerialPortChannel* port) {
  if (port) {
    port->port()->close();
    return true;
  }
  return ::close(descriptor) == 0;
}

}  // namespace

FileHandleTable::~FileHandleTable() {
  for (auto& [handle, entry] : entries_) release(entry.descriptor, entry.port.get());
}

int32_t FileHandleTable::add(int descriptor, HandleKind kind) { return add(Entry{descriptor, kind, nullptr}); }

int32_t FileHandleTable::addPort(std::unique_ptr<SerialPortChannel> port) {
  return add(Entry{FileStream::kNoFile, HandleKind::Port, std::move(port)});
}

int32_t FileHandleTable::add(Entry entry) {
  // After 2^31 - 1 handles the numbers start again at 1, skipping those
  // still in use.
  while (entries_.count(next_)) next_ = next_ == INT32_MAX ? 1 : next_ + 1;
  int32_t handle = next_;
  next_ = next_ == INT32_MAX ? 1 : next_ + 1;
  entries_[handle] = std::move(entry);
  return handle;
}

int FileHandleTable::descriptor(int32_t handle) const {
  if (handle == kNone) return FileStream::kNoFile;
  auto it = entries_.find(handle);
  return it == entries_.end() || it->second.port ? kRefusedDescriptor : it->second.descriptor;
}

bool FileHandleTable::holds(int32_t handle, HandleKind kind) const {
  auto it = entries_.find(handle);
  return it != entries_.end() && it->second.kind == kind;
}

SerialPortChannel* FileHandleTable::port(int32_t handle) const {
  auto it = entries_.find(handle);
  return it == entries_.end() ? nullptr : it->second.port.get();
}

FileStream FileHandleTable::stream(int32_t handle) const {
  if (SerialPortChannel* channel = port(handle)) return FileStream(*channel);
  return FileStream(descriptor(handle));
}

bool FileHandleTable::close(int32_t handle) {
  auto it = entries_.find(handle);
  if (it == entries_.end()) return false;
  Entry entry = std::move(it->second);
  entries_.erase(it);
  return release(entry.descriptor, entry.port.get());
}

}  // namespace vantic
