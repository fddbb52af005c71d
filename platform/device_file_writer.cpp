#include "platform/device_file_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/device_files.h"
#include "platform/file_operations.h"

namespace vantic {
namespace {

// The file a write at `path` replaces: the end of its links when it exists.
std::string fileToReplace(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string target = real ? real : path;
  std::free(real);
  return target;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(size_t(put));
  }
  return true;
}

// The mode a new file gets: 0666 less the process's file-creation mask, read
// without changing it (umask() would, for a moment, for every thread).
mode_t newFileMode() {
  mode_t mask = 022;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:")) mask = mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 0666 & ~mask;
}

}  // namespace

bool writeWholeFile(const DeviceFiles& files, const std::string& path, std::string_view bytes) {
  if (path.empty() || files.holdsSystemStore(path)) return false;
  std::string target = fileToReplace(path);
  if (target != path && files.holdsSystemStore(target)) return false;
  struct stat existing {};
  bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && (!S_ISREG(existing.st_mode) || isReadOnly(target))) return false;

  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  std::string temporary = folder + "/." + target.substr(slash + 1) + ".partial-XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool written = writeAll(fd, bytes) && ::fchmod(fd, exists ? existing.st_mode & 07777 : newFileMode()) == 0;
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace vantic
