// Directory search with the device's wildcards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/device_files.h"

namespace vantic {

// True when `name` matches `pattern` without regard to case: '*' stands for
// any run of characters, '?' for exactly one. A pattern that ends in ".*"
// also matches names without that extension, so "*.*" matches every name
// and "notes.*" matches "notes" too.
bool wildcardMatch(std::u16string_view pattern, std::u16string_view name);

// The names (no folder part) of the files and folders that match a search
// pattern such as "\My Documents\*.txt": the folder part is a path as
// DeviceFiles reads it, the last component holds the wildcards. "." and ".."
// are left out. Sorted without regard to case; empty when nothing matches or
// the folder cannot be read.
std::vector<std::u16string> findMatchingNames(const DeviceFiles& files, std::u16string_view pattern);

}  // namespace vantic
