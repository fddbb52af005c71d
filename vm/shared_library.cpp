/*
 * Opens a shared library with dlopen, first refusing any name containing a slash that does not
 * stat as a regular file.
 */
#include "vm/shared_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace vantic {

void* openSharedLibrary(const std::string& path) {
  if (path.empty()) return nullptr;
  struct stat info {};
  if (path.find('/') != std::string::npos && (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)))
    return nullptr;
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace vantic
