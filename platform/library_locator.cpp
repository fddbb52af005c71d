#include "platform/library_locator.h"

#include <unistd.h>

#include <climits>

#include "vm/ref_string.h"

namespace vantic {
namespace {

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string programFolder() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  buffer[n] = '\0';
  return folderOf(buffer);
}

bool isFile(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

}  // namespace

std::string locateExtensionLibrary(const DeviceFiles& files, const std::string& appletPath,
                                   std::u16string_view name) {
  if (name.find_first_of(u"\\/") != std::u16string_view::npos) return files.nativePath(name);
  std::string bare = utf8FromUtf16(name);
  const std::string candidates[] = {
      appletPath.empty() ? std::string() : folderOf(appletPath) + "/" + bare,
      programFolder().empty() ? std::string() : programFolder() + "/" + bare,
      files.nativePath(u"\\Windows\\" + std::u16string(name)),
  };
  for (const std::string& candidate : candidates) {
    if (!candidate.empty() && isFile(candidate)) return candidate;
  }
  return bare;
}

}  // namespace vantic
