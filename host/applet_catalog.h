// The applets installed on the device: every file whose extension is ".app"
// (any case) anywhere under the device root, depth first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantic {

class DeviceFiles;

struct CatalogEntry {
  std::u16string devicePath;  // "\My Documents\Game.app"
  std::string nativePath;
};

// Folders are read in name order and entered as they are met; linked
// folders are not followed. A folder that cannot be read adds nothing.
std::vector<CatalogEntry> scanApplets(const DeviceFiles& files);

// The last component of a path cut before its last dot, at most 35 characters.
std::u16string displayName(std::u16string_view devicePath);

inline constexpr size_t kMaxDisplayName = 35;

}  // namespace vantic
