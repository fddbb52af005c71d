#include "platform/device_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "vm/ref_string.h"

namespace vantic {
namespace {

bool makeDirectories(const std::string& path) {
  std::string partial;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    partial = path.substr(0, slash);
    if (!partial.empty()) {
      struct stat st;
      if (stat(partial.c_str(), &st) != 0 && mkdir(partial.c_str(), 0755) != 0) return false;
    }
    start = slash + 1;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Case folding for matching names: ASCII and Latin-1 letters.
char16_t foldCase(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return char16_t(c + 32);
  return c;
}

bool sameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

// The entry of `dir` whose name matches `name` without regard to case: the
// exact name when it exists, else the first match, else `name` itself.
std::string matchEntry(const std::string& dir, const std::string& name) {
  struct stat st;
  std::string exact = dir + "/" + name;
  if (lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  if (!d) return name;
  std::u16string wanted = utf16FromUtf8(name);
  std::string found = name;
  while (dirent* e = readdir(d)) {
    if (sameIgnoringCase(utf16FromUtf8(e->d_name), wanted)) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

std::string DeviceFiles::defaultRoot() {
  if (const char* env = std::getenv("VANTIC_ROOT"); env && *env) return env;
  std::string data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    data = xdg;
  } else {
    const char* home = std::getenv("HOME");
    data = std::string(home && *home ? home : "/tmp") + "/.local/share";
  }
  return data + "/vantic/device";
}

DeviceFiles::DeviceFiles(std::string root) : root_(root.empty() ? defaultRoot() : std::move(root)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  ready_ = makeDirectories(root_);
  for (const char* folder : {"My Documents", "temp", "Windows"}) {
    ready_ = makeDirectories(root_ + "/" + folder) && ready_;
  }
}

std::string DeviceFiles::nativePath(std::string_view utf8Path) const {
  return nativePath(utf16FromUtf8(utf8Path));
}

std::string DeviceFiles::nativePath(std::u16string_view path) const {
  if (!path.empty() && path[0] == u'/') return utf8FromUtf16(path);
  std::string result = root_;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view component = path.substr(start, end - start);
    if (!component.empty() && component != u".") {
      result += "/" + matchEntry(result, utf8FromUtf16(component));
    }
    start = end + 1;
  }
  return result;
}

std::u16string DeviceFiles::devicePath(const std::string& native) const {
  if (native == root_) return u"\\";
  if (native.size() <= root_.size() || native.compare(0, root_.size(), root_) != 0 || native[root_.size()] != '/')
    return {};
  std::u16string device = utf16FromUtf8(native.substr(root_.size()));
  for (char16_t& c : device) {
    if (c == u'/') c = u'\\';
  }
  return device;
}

}  // namespace vantic
