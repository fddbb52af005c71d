// The device's shortcut files (".lnk"): one line of ANSI text, the target's
// length in decimal, "#", then the target, as in "19#\Windows\notes.txt". A
// target whose path holds spaces is quoted by whoever makes the shortcut, and
// may be followed by parameters: "23#"\My Documents\a.app" -x".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantic {

class DeviceFiles;

struct ShortcutTarget {
  std::u16string path;
  std::u16string parameters;
};

// True for a name that ends with ".lnk" in any case.
bool isShortcutName(std::u16string_view name);

// The file's bytes for `target`; none when the target is empty or holds a
// character the ANSI code page cannot hold (it could not be read back).
std::optional<std::string> shortcutBytes(std::u16string_view target);

// Writes the shortcut file at native path `path` (device_file_writer.h). An
// existing shortcut is replaced; any other existing file is left alone and
// false returned.
bool writeShortcut(const DeviceFiles& files, const std::string& path, std::u16string_view target);

// The target a shortcut file names; none when the file is missing or not a
// shortcut.
std::optional<std::u16string> readShortcut(const std::string& path);

// A target split into its path (quotes removed) and what follows it.
ShortcutTarget splitShortcutTarget(std::u16string_view target);

}  // namespace vantic
