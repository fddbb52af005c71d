// The files and ports an applet holds, in the Machine's handle table of open
// descriptors (see vm/handle_table.h).
//
// Applets never see a descriptor: each open file or port is an OpenFile in
// `fileHandles(machine)`, and only descriptors found there reach the system.
// Ports are handles of the same kind as files, so the file rows read, write
// and close them too; the kind tells the port rows which handles are theirs.
// An integer the table does not hold stands for a descriptor the system
// refuses, so it fails the way the device fails a bad handle, and the
// runtime's own descriptors (its databases, its window-system connection)
// stay out of reach.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/file_stream.h"
#include "platform/serial_port.h"
#include "vm/handle_table.h"

namespace vantic {

enum class HandleKind { File, Port };

// An open descriptor or port the applet holds; closes it when destroyed.
class OpenFile {
 public:
  explicit OpenFile(int descriptor, HandleKind kind = HandleKind::File) : descriptor_(descriptor), kind_(kind) {}
  // A port: the file rows reach it through its channel. Closing the handle
  // closes the port, also while a background watch still holds it.
  explicit OpenFile(std::unique_ptr<SerialPortChannel> port)
      : descriptor_(FileStream::kNoFile), kind_(HandleKind::Port), port_(std::move(port)) {}
  OpenFile(OpenFile&& other) noexcept
      : descriptor_(other.descriptor_), kind_(other.kind_), port_(std::move(other.port_)) {
    other.descriptor_ = FileStream::kNoFile;
  }
  OpenFile& operator=(OpenFile&&) = delete;
  ~OpenFile();

  int descriptor() const { return descriptor_; }
  HandleKind kind() const { return kind_; }
  // The port of a port handle, else null.
  SerialPortChannel* port() const { return port_.get(); }

 private:
  int descriptor_;
  HandleKind kind_;
  std::unique_ptr<SerialPortChannel> port_;
};

namespace file_handles {
// The handle that means "none" in every file row.
inline constexpr int32_t kNone = -1;
// What an unknown handle stands for: a descriptor the system refuses.
inline constexpr int kRefusedDescriptor = -2;
}  // namespace file_handles

inline HandleTable<OpenFile>& fileHandles(Machine& machine) { return handleTable<OpenFile>(machine); }

// The descriptor behind a handle: FileStream::kNoFile for file_handles::kNone,
// file_handles::kRefusedDescriptor for an integer the table does not hold.
int fileDescriptor(Machine& machine, int32_t handle);

// A FileStream over the handle's descriptor or port, for one call.
FileStream fileStream(Machine& machine, int32_t handle);

}  // namespace vantic
