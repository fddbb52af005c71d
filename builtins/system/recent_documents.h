// The list of recently used documents: a shortcut for each in the device
// root's "Windows\Recent" folder, and an entry in the desktop's own list
// (recently-used.xbel) when the desktop keeps one.
#pragma once

#include <string>
#include <string_view>

namespace vantic {

class DeviceFiles;

// Adds `path` (a device or native path); a later addition of the same
// document replaces its shortcut.
void addRecentDocument(const DeviceFiles& files, std::u16string_view path);

// The desktop's list: ${XDG_DATA_HOME:-$HOME/.local/share}/recently-used.xbel.
std::string desktopRecentList();

// Adds the native file to the desktop's list when the list exists, is one
// this code can extend, and does not have the file yet (written through
// device_file_writer.h). False otherwise.
bool addToDesktopRecentList(const DeviceFiles& files, const std::string& listPath, const std::string& nativeFile);

}  // namespace vantic
