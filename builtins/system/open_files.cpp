/*
 * Records, for each open handle, the device, inode and resolved path of its file, and answers
 * whether a native path may change: stores refuse; a folder refuses while a recorded path lies
 * under its resolved path; any other entry refuses while its device and inode are recorded or
 * another opener holds it.
 */
#include "builtins/system/open_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/device_files.h"
#include "platform/file_operations.h"

namespace vantic {
namespace {

std::string realPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string result = real ? real : "";
  std::free(real);
  return result;
}

}  // namespace

void OpenFiles::opened(int32_t handle, int descriptor) {
  struct stat st;
  if (fstat(descriptor, &st) != 0) return;
  std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  files_[handle] = {st.st_dev, st.st_ino, realPath(link)};
}

void OpenFiles::closed(int32_t handle) { files_.erase(handle); }

bool OpenFiles::holds(dev_t device, ino_t inode) const {
  for (const auto& [handle, file] : files_) {
    if (file.device == device && file.inode == inode) return true;
  }
  return false;
}

bool OpenFiles::holdsUnder(const std::string& folder) const {
  std::string real = realPath(folder);
  if (real.empty()) return false;
  // The trailing slash keeps "/a/bc/f" from counting as under "/a/b".
  if (real != "/") real += "/";
  for (const auto& [handle, file] : files_) {
    if (file.path.compare(0, real.size(), real) == 0) return true;
  }
  return false;
}

bool OpenFiles::refusesChange(const DeviceFiles& files, const std::string& path) const {
  if (files.holdsSystemStore(path)) return true;
  struct stat st;
  // lstat judges a link by itself, not its target; a path that does not exist is not refused.
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return holdsUnder(path);
  return holds(st.st_dev, st.st_ino) || isHeldByAnOpener(path);
}

}  // namespace vantic
