#include "platform/device_files.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/name_case.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

// The stores' files: each database and the files SQLite keeps beside it.
constexpr const char* kStoreFolder = "Windows";
constexpr const char* kRegistryName = "registry.db";
constexpr const char* kObjectStoreName = "objectstore.db";
constexpr const char* kStoreNames[] = {kRegistryName, kObjectStoreName};
constexpr const char* kSqliteCompanions[] = {"", "-journal", "-wal", "-shm"};

bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool makeDirectories(const std::string& path) {
  std::string partial;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    partial = path.substr(0, slash);
    if (!partial.empty()) {
      struct stat st;
      // Another process may create it at the same moment: that is no failure.
      if (stat(partial.c_str(), &st) != 0 && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    start = slash + 1;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` whose name matches `name` without regard to case: the
// exact name when it exists, else the first match, else `name` itself.
std::string matchEntry(const std::string& dir, const std::string& name) {
  struct stat st;
  std::string exact = dir + "/" + name;
  if (lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  if (!d) return name;
  std::u16string wanted = nameCompareKey(utf16FromUtf8(name));
  std::string found = name;
  while (dirent* e = readdir(d)) {
    if (nameCompareKey(utf16FromUtf8(e->d_name)) == wanted) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

// The root is taken against the working folder once, when the program
// starts: the paths it gives others (registered servers, the command lines
// of programs it starts, the desktop's file addresses) then name the same
// folder from anywhere.
std::string DeviceFiles::absoluteRoot(const std::string& root) {
  std::error_code ignored;
  std::string path = std::filesystem::absolute(root, ignored).lexically_normal().string();
  if (path.empty()) path = root;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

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

DeviceFiles::DeviceFiles(std::string root) : root_(absoluteRoot(root.empty() ? defaultRoot() : std::move(root))) {
  ready_ = makeDirectories(root_);
  for (const char* folder : {"My Documents", "temp", "Windows"}) {
    ready_ = makeDirectories(root_ + "/" + folder) && ready_;
  }
}

std::string DeviceFiles::findEntry(const std::string& folder, std::u16string_view name) {
  if (name.empty() || name.find_first_of(u"\\/") != std::u16string_view::npos) return {};
  std::string entry = folder + "/" + matchEntry(folder, utf8FromUtf16(name));
  struct stat st;
  return stat(entry.c_str(), &st) == 0 ? entry : std::string();
}

std::string DeviceFiles::nativePath(std::string_view utf8Path) const {
  return nativePath(utf16FromUtf8(utf8Path));
}

std::string DeviceFiles::nativePath(std::u16string_view path) const { return resolve(path, false); }

std::string DeviceFiles::nativePathAsNamed(std::u16string_view path) const { return resolve(path, true); }

std::string DeviceFiles::resolve(std::u16string_view path, bool keepLastName) const {
  // Paths end at their first zero character, as the device's own calls take them.
  path = path.substr(0, path.find(u'\0'));
  if (!path.empty() && path[0] == u'/') return utf8FromUtf16(path);
  // Device and relative paths stay under the root: ".." stops there.
  std::string result = root_;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view component = path.substr(start, end - start);
    if (component == u"..") {
      if (result.size() > root_.size()) result.resize(result.rfind('/'));
    } else if (!component.empty() && component != u".") {
      bool last = path.find_first_not_of(u"\\/", end) == std::u16string_view::npos;
      std::string name = utf8FromUtf16(component);
      result += "/" + (keepLastName && last ? name : matchEntry(result, name));
    }
    start = end + 1;
  }
  return result;
}

std::string DeviceFiles::registryFile() const { return root_ + "/" + kStoreFolder + "/" + kRegistryName; }

std::string DeviceFiles::objectStoreFile() const {
  return root_ + "/" + kStoreFolder + "/" + kObjectStoreName;
}

bool DeviceFiles::holdsSystemStore(const std::string& native) const {
  struct stat storeFolder, st;
  if (native.empty() || stat((root_ + "/" + kStoreFolder).c_str(), &storeFolder) != 0) return false;
  // A folder at or above the stores' folder.
  if (stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    char* real = realpath((root_ + "/" + kStoreFolder).c_str(), nullptr);
    std::string folder = real ? real : "";
    std::free(real);
    while (!folder.empty()) {
      struct stat up;
      if (stat(folder.c_str(), &up) == 0 && sameEntry(up, st)) return true;
      if (folder == "/") break;
      size_t cut = folder.rfind('/');
      folder.resize(cut == 0 ? 1 : cut);
    }
  }
  // A store or a companion file, by its folder and name.
  size_t slash = native.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  struct stat parent;
  // Names are matched without regard to case, as the device matches them.
  if (stat(folder.c_str(), &parent) == 0 && sameEntry(parent, storeFolder)) {
    std::u16string key = nameCompareKey(utf16FromUtf8(name));
    for (const char* store : kStoreNames) {
      for (const char* companion : kSqliteCompanions) {
        if (key == nameCompareKey(utf16FromUtf8(std::string(store) + companion))) return true;
      }
    }
  }
  // A store under another name: a link that leads to one.
  if (stat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  for (const char* store : kStoreNames) {
    for (const char* companion : kSqliteCompanions) {
      struct stat file;
      std::string path = root_ + "/" + kStoreFolder + "/" + store + companion;
      if (stat(path.c_str(), &file) == 0 && sameEntry(file, st)) return true;
    }
  }
  return false;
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
