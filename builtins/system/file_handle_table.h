// The files and ports an applet holds, by the integers it was given.
//
// Applets never see a descriptor: each open file or port gets a small
// positive handle, and only handles in this table reach the system. An
// integer the table does not know stands for a descriptor the system refuses,
// so it fails the way the device fails a bad handle, and the runtime's own
// descriptors (its databases, its window-system connection) stay out of
// reach. One table per Machine: `machine.state<FileHandleTable>()`.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/file_stream.h"
#include "platform/serial_port.h"

namespace vantic {

enum class HandleKind { File, Port };

class FileHandleTable {
 public:
  // The handle that means "none" in every file row.
  static constexpr int32_t kNone = -1;
  // What an unknown handle stands for: a descriptor the system refuses.
  static constexpr int kRefusedDescriptor = -2;

  FileHandleTable() = default;
  // The process is ending: whatever the applet left open is closed.
  ~FileHandleTable();
  FileHandleTable(const FileHandleTable&) = delete;
  FileHandleTable& operator=(const FileHandleTable&) = delete;

  // Takes over an open descriptor and returns its new handle. Handles are
  // not reused while the table lives, so a stale handle never reaches a file
  // opened later.
  int32_t add(int descriptor, HandleKind kind = HandleKind::File);
  // Takes over an open port, which the file rows reach through its channel.
  // Closing the handle closes the port, also while a background watch
  // still holds it.
  int32_t addPort(std::unique_ptr<SerialPortChannel> port);
  // The descriptor behind a handle: FileStream::kNoFile for kNone,
  // kRefusedDescriptor for an integer the table does not know and for a
  // port (a port has no size and no position).
  int descriptor(int32_t handle) const;
  bool holds(int32_t handle, HandleKind kind) const;
  // The port of a port handle, else null.
  SerialPortChannel* port(int32_t handle) const;
  // A FileStream over the handle's descriptor or port, for one call.
  FileStream stream(int32_t handle) const;
  // Forgets the handle and closes its descriptor; false for an unknown handle.
  bool close(int32_t handle);

 private:
  struct Entry {
    int descriptor;
    HandleKind kind;
    std::unique_ptr<SerialPortChannel> port;
  };
  int32_t add(Entry entry);
  std::unordered_map<int32_t, Entry> entries_;
  int32_t next_ = 1;
};

}  // namespace vantic
