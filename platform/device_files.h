// The device's file store, kept in a folder of this machine (the device root).
//
// A device path such as "\My Documents\a.txt" lives under the root and each
// of its components is matched without regard to case, as on the device. A
// path that starts with "/" is a native path and is used as it is. Any other
// path is relative to the device root. Device and relative paths never leave
// the root: ".." at the root stays there. A path ends at its first zero
// character.
#pragma once

#include <string>
#include <string_view>

namespace vantic {

class DeviceFiles {
 public:
  // Uses `root`, or when empty $VANTIC_ROOT, or
  // ${XDG_DATA_HOME:-$HOME/.local/share}/vantic/device, made absolute against
  // the working folder of this moment (a relative root names the same folder
  // for every path this object gives out). The root and its folders
  // "My Documents", "temp" and "Windows" are created when missing.
  explicit DeviceFiles(std::string root = {});

  const std::string& root() const { return root_; }
  // False when the root could not be created.
  bool ready() const { return ready_; }

  // The native path for a device, native or relative path. Components that
  // exist under another case are taken with the case they have on disk.
  std::string nativePath(std::u16string_view path) const;
  std::string nativePath(std::string_view utf8Path) const;
  // As nativePath, but the last component keeps the case it is given: the
  // name a file is renamed to.
  std::string nativePathAsNamed(std::u16string_view path) const;

  // The device path ("\My Documents\a.txt") of a native path under the root;
  // empty when the path is not under the root.
  std::u16string devicePath(const std::string& native) const;

  static std::string defaultRoot();
  // A root as this object keeps it: absolute against the working folder of
  // this moment, without a trailing "/" (links are left as they are).
  static std::string absoluteRoot(const std::string& root);

  // The device's own stores, SQLite databases in the root's Windows folder.
  std::string registryFile() const;
  std::string objectStoreFile() const;
  // True when a native path names one of the stores or a file SQLite keeps
  // beside one (its -journal, -wal and -shm files, existing or not), a link
  // that leads to one of them, or a folder that holds them. This is the one
  // check every row that changes a file goes through (the file rows, and
  // device_file_writer.h for whole files): they treat these as held open by
  // the system and never delete, move, replace or write them.
  bool holdsSystemStore(const std::string& native) const;

  // The entry of native folder `folder` whose name matches `name` without
  // regard to case (the exact name first); empty when there is none.
  static std::string findEntry(const std::string& folder, std::u16string_view name);

 private:
  std::string resolve(std::u16string_view path, bool keepLastName) const;

  std::string root_;
  bool ready_ = false;
};

}  // namespace vantic
