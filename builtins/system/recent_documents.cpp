/*
 * Records a document as recently used in two places: a shortcut named after the file in the
 * device's Windows\Recent folder, and, when the native file exists, a bookmark in the desktop's
 * XBEL list. The list is read whole, extended as text by inserting one bookmark before its closing
 * tag, and written back through writeWholeFile. fileUri and bookmark build the entry's text,
 * stamped with the current UTC time.
 */
#include "builtins/system/recent_documents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/device_file_writer.h"
#include "platform/device_files.h"
#include "platform/shortcut_file.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

constexpr std::u16string_view kRecentFolder = u"\\Windows\\Recent";

std::u16string_view fileName(std::u16string_view path) {
  // Both separators count, so device and native paths give their last name the same way.
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// A file URI: every byte but the unreserved ones and "/" percent-encoded,
// so the text needs no further escaping inside an XML attribute.
std::string fileUri(const std::string& nativePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : nativePath) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                 c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += char(c);
    } else {
      uri += '%';
      // Example: a space (0x20) becomes "%20", and the byte 0xC3 becomes "%C3".
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

std::string isoTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[40];
  // Time is kept to the second; the fraction is always written as zeros.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &utc);
  return text;
}

std::string bookmark(const std::string& uri) {
  std::string time = isoTimeNow();
  return "  <bookmark href=\"" + uri + "\" added=\"" + time + "\" modified=\"" + time + "\" visited=\"" + time +
         "\">\n    <info>\n      <metadata owner=\"http://freedesktop.org\">\n"
         "        <mime:mime-type type=\"application/octet-stream\"/>\n"
         "        <bookmark:applications>\n"
         "          <bookmark:application name=\"vnrun\" exec=\"&apos;vnrun %u&apos;\" modified=\"" +
         time + "\" count=\"1\"/>\n        </bookmark:applications>\n      </metadata>\n    </info>\n  </bookmark>\n";
}

}  // namespace

void addRecentDocument(const DeviceFiles& files, std::u16string_view path) {
  // The text ends at its first zero character.
  path = path.substr(0, path.find(u'\0'));
  std::u16string_view name = fileName(path);
  // A path ending in a separator has no name, so nothing is recorded.
  if (name.empty()) return;
  std::string folder = files.nativePath(kRecentFolder);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  writeShortcut(files, folder + "/" + utf8FromUtf16(name) + ".lnk", path);

  std::string native = files.nativePath(path);
  struct stat info {};
  // Only a file that exists on the native side gets a desktop entry.
  if (::stat(native.c_str(), &info) == 0) addToDesktopRecentList(files, desktopRecentList(), native);
}

std::string desktopRecentList() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME is used; otherwise HOME decides, and when neither is absolute
  // the empty path makes addToDesktopRecentList return false.
  if (data && *data == '/') return std::string(data) + "/recently-used.xbel";
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return {};
  return std::string(home) + "/.local/share/recently-used.xbel";
}

bool addToDesktopRecentList(const DeviceFiles& files, const std::string& listPath, const std::string& nativeFile) {
  if (listPath.empty()) return false;
  std::ifstream in(listPath, std::ios::binary);
  if (!in) return false;
  std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // Only a list that declares the two name spaces an entry uses is extended.
  size_t end = list.rfind("</xbel>");
  if (end == std::string::npos || list.find("xmlns:bookmark=") == std::string::npos ||
      list.find("xmlns:mime=") == std::string::npos)
    return false;
  std::string uri = fileUri(nativeFile);
  // A file already in the list leaves it unchanged, so the list never holds the same file twice.
  if (list.find("href=\"" + uri + "\"") != std::string::npos) return false;
  // The bookmark goes before the last closing tag, inside the root element.
  list.insert(end, bookmark(uri));
  return writeWholeFile(files, listPath, list);
}

}  // namespace vantic
