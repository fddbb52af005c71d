/*
 * Derives the install folders from the running executable's path, read through /proc/self/exe, by
 * going one folder up from the program folder and appending a fixed relative path.
 */
#include "platform/install_layout.h"

#include <unistd.h>

#include <climits>

namespace vantic {
namespace {

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

// `folder`/../`relative`, with the program folder's last component dropped
// so that the result reads as a plain path.
std::string besideProgramFolder(const std::string& folder, const std::string& relative) {
  if (folder.empty()) return {};
  // For "/opt/vantic/bin" the parent is "/opt/vantic", giving "/opt/vantic/share/vantic"; for
  // "/bin" the parent "/" is cleared, so the result is "/share/vantic" and not "//share/vantic".
  std::string parent = folderOf(folder);
  if (parent.empty() || parent == "/") parent.clear();
  return parent + "/" + relative;
}

}  // namespace

std::string runningProgramFolder() {
  char buffer[PATH_MAX];
  // readlink does not end its text with a null, so one byte of the buffer is kept free for the one
  // written below.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  buffer[n] = '\0';
  return folderOf(buffer);
}

std::string libraryFolderBeside(const std::string& programFolder) {
  return besideProgramFolder(programFolder, "lib/vantic");
}

std::string dataFolderBeside(const std::string& programFolder) {
  return besideProgramFolder(programFolder, "share/vantic");
}

std::string installedLibraryFolder() { return libraryFolderBeside(runningProgramFolder()); }

std::string installedDataFolder() { return dataFolderBeside(runningProgramFolder()); }

}  // namespace vantic
