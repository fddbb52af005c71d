/*
 * Finds the applet files under the device root and names them for display. scanApplets starts a
 * recursive walk at the root with an empty device prefix; scanFolder lists one folder, sorts it,
 * enters real folders and keeps files whose path ends in a .app extension, recording both the
 * backslash device path and the native path. displayName turns a device path into the short label
 * the shell lists.
 */
#include "host/applet_catalog.h"

#include <algorithm>
#include <filesystem>

#include "platform/device_files.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

namespace fs = std::filesystem;

// The text from the last dot of the whole path to its end, so that a file
// without a dot inside a folder whose name has one has that folder's tail
// as its extension.
bool hasAppletExtension(std::u16string_view path) {
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) return false;
  std::u16string_view ext = path.substr(dot);
  constexpr std::u16string_view kApp = u".APP";
  if (ext.size() != kApp.size()) return false;
  for (size_t i = 0; i < ext.size(); ++i) {
    // Only ASCII a to z are folded to upper case, so ".App" and ".aPP" match while any other
    // character must equal the upper-case pattern exactly.
    char16_t c = ext[i] >= u'a' && ext[i] <= u'z' ? char16_t(ext[i] - 32) : ext[i];
    if (c != kApp[i]) return false;
  }
  return true;
}

void scanFolder(const fs::path& native, const std::u16string& device, std::vector<CatalogEntry>& out) {
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  // The loop stops at the first error, whether opening the folder or stepping through it; entries
  // read before the error are still used.
  for (fs::directory_iterator it(native, error), end; !error && it != end; it.increment(error)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const fs::directory_entry& entry : entries) {
    // Example: a file Chess.app in the root folder Games gives the device path "\Games\Chess.app",
    // since the root's own prefix is empty.
    std::u16string path = device + u"\\" + utf16FromUtf8(entry.path().filename().string());
    std::error_code e;
    // A link to a folder fails both tests and is skipped, which also keeps a linked loop from
    // recursing forever; a link to a file is listed like the file.
    if (entry.is_directory(e) && !entry.is_symlink(e)) {
      scanFolder(entry.path(), path, out);
    } else if (!entry.is_directory(e) && hasAppletExtension(path)) {
      out.push_back({path, entry.path().string()});
    }
  }
}

}  // namespace

std::vector<CatalogEntry> scanApplets(const DeviceFiles& files) {
  std::vector<CatalogEntry> out;
  scanFolder(files.root(), u"", out);
  return out;
}

std::u16string displayName(std::u16string_view devicePath) {
  size_t slash = devicePath.rfind(u'\\');
  std::u16string_view name = slash == std::u16string_view::npos ? devicePath : devicePath.substr(slash + 1);
  size_t dot = name.rfind(u'.');
  if (dot != std::u16string_view::npos) name = name.substr(0, dot);
  // Example: "\Games\My.Chess.app" gives "My.Chess"; a name without a dot stays whole; the result
  // is cut to 35 UTF-16 code units.
  return std::u16string(name.substr(0, kMaxDisplayName));
}

}  // namespace vantic
