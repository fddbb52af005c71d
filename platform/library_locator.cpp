/*
 * Resolves an extension library name to a file. Names with a separator go straight through
 * DeviceFiles::nativePath, while bare names are tried in a fixed list of folders and the first
 * regular file found wins.
 */
#include "platform/library_locator.h"

#include <sys/stat.h>

#include "platform/install_layout.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  // Unlike the install layout's helper, a path without a slash gives the current folder "." here.
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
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
      runningProgramFolder(),
      installedLibraryFolder(),
      files.nativePath(u"\\Windows"),
  };
  for (const std::string& folder : folders) {
    // An unknown folder, such as that of an empty applet path, is skipped.
    if (folder.empty()) continue;
    std::string candidate = DeviceFiles::findEntry(folder, name);
    if (isFile(candidate)) return candidate;
  }
  return utf8FromUtf16(name);
}

}  // namespace vantic
