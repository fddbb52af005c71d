#include "platform/library_locator.h"

#include <sys/stat.h>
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

bool isFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string locateExtensionLibrary(const DeviceFiles& files, const std::string& appletPath,
                                   std::u16string_view name) {
  if (name.find_first_of(u"\\/") != std::u16string_view::npos) return files.nativePath(name);
  const std::string folders[] = {
      appletPath.empty() ? std::string() : folderOf(appletPath),
      programFolder(),
      files.nativePath(u"\\Windows"),
  };
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::string candidate = DeviceFiles::findEntry(folder, name);
    if (isFile(candidate)) return candidate;
  }
  return utf8FromUtf16(name);
}

}  // namespace vantic
