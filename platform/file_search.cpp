/*
 * Lists the entries of one folder whose names match a device wildcard. findMatchingNames splits
 * the pattern at its last separator, resolves the folder part through DeviceFiles::nativePath, and
 * filters readdir's names with wildcardMatch, which folds both sides with nameCompareKey before
 * globMatch compares them. The result is sorted by folded key.
 */
#include "platform/file_search.h"

#include <dirent.h>

#include <algorithm>

#include "platform/name_case.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

bool globMatch(std::u16string_view pattern, std::u16string_view name) {
  // Iterative matching with one back-tracking point for the latest '*'.
  size_t p = 0, n = 0, starAt = std::u16string_view::npos, resumeAt = 0;
  // Example "a*c" against "abc": 'a' matches, '*' records starAt 1 and resumeAt 1, 'c' fails
  // against 'b', so the star takes one more character and 'c' matches 'c'.
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starAt = p++;
      resumeAt = n;
    } else if (starAt != std::u16string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool wildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  std::u16string folded = nameCompareKey(pattern);
  std::u16string target = nameCompareKey(name);
  if (globMatch(folded, target)) return true;
  // The retry drops ".*": "notes.*" fails against "notes", then "notes" matches; "*.*" falls back
  // to "*", which matches any name.
  if (folded.size() >= 2 && folded.compare(folded.size() - 2, 2, u".*") == 0) {
    return globMatch(std::u16string_view(folded).substr(0, folded.size() - 2), target);
  }
  return false;
}

std::vector<std::u16string> findMatchingNames(const DeviceFiles& files, std::u16string_view pattern) {
  pattern = pattern.substr(0, pattern.find(u'\0'));
  size_t split = pattern.find_last_of(u"\\/");
  std::u16string_view namePattern = split == std::u16string_view::npos ? pattern : pattern.substr(split + 1);
  std::u16string_view folderPath = split == std::u16string_view::npos ? std::u16string_view() : pattern.substr(0, split);
  // "\x" names x in the root; "/x" is x in the native root folder.
  std::string folder = files.nativePath(folderPath);
  // The empty folder part resolves to the device root, so a pattern such as "/x" is sent to the
  // native "/" here instead.
  if (split == 0 && pattern[0] == u'/') folder.assign(1, '/');

  std::vector<std::u16string> names;
  // A pattern ending in a separator, such as "\docs\", has no name part and matches nothing.
  if (namePattern.empty()) return names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    std::u16string name = utf16FromUtf8(entry->d_name);
    if (name == u"." || name == u"..") continue;
    if (wildcardMatch(namePattern, name)) names.push_back(std::move(name));
  }
  closedir(dir);
  std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    std::u16string fa = nameCompareKey(a), fb = nameCompareKey(b);
    // Names that differ only in case fold to the same key, so the raw units decide and the order
    // stays fixed.
    return fa != fb ? fa < fb : a < b;
  });
  return names;
}

}  // namespace vantic
