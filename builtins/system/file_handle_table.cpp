/*
 * Closes what a handle holds when its OpenFile is destroyed, and turns applet handles into the
 * descriptor or port a FileStream works on, so that an unknown integer reaches the system only as
 * a refused descriptor.
 */
#include "builtins/system/file_handle_table.h"

#include <unistd.h>

namespace vantic {

OpenFile::~OpenFile() {
  if (port_) port_->port()->close();
  if (descriptor_ != FileStream::kNoFile) ::close(descriptor_);
}

int fileDescriptor(Machine& machine, int32_t handle) {
  if (handle == file_handles::kNone) return FileStream::kNoFile;
  const OpenFile* file = fileHandles(machine).find(handle);
  if (!file || file->port()) return file_handles::kRefusedDescriptor;
  return file->descriptor();
}

FileStream fileStream(Machine& machine, int32_t handle) {
  const OpenFile* file = handle == file_handles::kNone ? nullptr : fileHandles(machine).find(handle);
  if (file && file->port()) return FileStream(*file->port());
  return FileStream(fileDescriptor(machine, handle));
}

}  // namespace vantic
