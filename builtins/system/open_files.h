// The files this Machine's file handles hold open, and the rule built on
// them: a file that is open is not deleted, moved, renamed or replaced.
//
// Files are known by device and inode, so that every name a file goes by
// (another case, a native path, a link) finds it. Files other runtimes hold
// open are found through the advisory lock each open file carries; the
// device's own stores count as held open by the system. One record per
// Machine: `machine.state<OpenFiles>()`.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vantic {

class DeviceFiles;

class OpenFiles {
 public:
  // A handle now holds the file behind `descriptor`.
  void opened(int32_t handle, int descriptor);
  void closed(int32_t handle);

  // True when the entry at `path` may not be destroyed or replaced: it is a
  // file one of these handles holds, a folder holding such a file, a file
  // another opener holds, or one of the device's stores (or their folder).
  bool refusesChange(const DeviceFiles& files, const std::string& path) const;

 private:
  struct File {
    dev_t device;
    ino_t inode;
    std::string path;  // where it was when opened, for the folder check
  };
  bool holds(dev_t device, ino_t inode) const;
  bool holdsUnder(const std::string& folder) const;

  std::unordered_map<int32_t, File> files_;
};

}  // namespace vantic
