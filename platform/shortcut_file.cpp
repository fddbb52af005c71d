/*
 * Reads and writes the device's shortcut files. writeShortcut builds the bytes with shortcutBytes
 * and will only replace a file that is missing, or that is a regular file readShortcut already
 * reads as a shortcut. readShortcut takes at most kMaxShortcutBytes and hands them to
 * parseShortcut, which checks the decimal prefix before "#" and cuts the target to that length.
 * splitShortcutTarget then separates a quoted path from its parameters.
 */
#include "platform/shortcut_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/ansi_code_page.h"
#include "platform/device_file_writer.h"
#include "platform/name_case.h"

namespace vantic {
namespace {

// A shortcut is one short line; a larger file is something else.
constexpr std::streamsize kMaxShortcutBytes = 4096;

std::u16string_view trimmed(std::u16string_view text) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::u16string> parseShortcut(const std::string& bytes) {
  size_t hash = bytes.find('#');
  // The "#" must come after one to nine characters, so the prefix holds at most nine digits and
  // cannot overflow `length`.
  if (hash == 0 || hash == std::string::npos || hash > 9) return std::nullopt;
  size_t length = 0;
  for (size_t i = 0; i < hash; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return std::nullopt;
    length = length * 10 + size_t(bytes[i] - '0');
  }
  std::u16string rest = utf16FromAnsi(std::string_view(bytes).substr(hash + 1));
  std::u16string_view target = rest;
  // The prefix only shortens the text: "3#abcdef" gives "abc", while "0#abc" or "20#abc" keep all
  // of "abc".
  if (length > 0 && length <= target.size()) target = target.substr(0, length);
  target = trimmed(target);
  if (target.empty()) return std::nullopt;
  return std::u16string(target);
}

}  // namespace

bool isShortcutName(std::u16string_view name) { return endsWithIgnoringCase(name, u".lnk"); }

std::optional<std::string> shortcutBytes(std::u16string_view target) {
  if (target.empty()) return std::nullopt;
  std::string ansi = ansiFromUtf16(target);
  // A round trip that changes the text means a character outside the code page, which would read
  // back as something else.
  if (utf16FromAnsi(ansi) != target) return std::nullopt;
  return std::to_string(target.size()) + "#" + ansi;
}

bool writeShortcut(const DeviceFiles& files, const std::string& path, std::u16string_view target) {
  std::optional<std::string> bytes = shortcutBytes(target);
  if (!bytes) return false;
  struct stat info {};
  // lstat does not follow links, so a symbolic link counts as not regular and is left alone; a
  // missing path goes straight to writing.
  if (::lstat(path.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || !readShortcut(path))) return false;
  return writeWholeFile(files, path, *bytes);
}

std::optional<std::u16string> readShortcut(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(size_t(kMaxShortcutBytes) + 1, '\0');
  // One byte past the limit is asked for, so a 4097-byte file yields a count of 4097 and is
  // refused.
  in.read(bytes.data(), kMaxShortcutBytes + 1);
  if (in.gcount() > kMaxShortcutBytes) return std::nullopt;
  bytes.resize(size_t(in.gcount()));
  return parseShortcut(bytes);
}

ShortcutTarget splitShortcutTarget(std::u16string_view target) {
  target = trimmed(target);
  if (target.empty() || target.front() != u'"') return {std::u16string(target), {}};
  size_t close = target.find(u'"', 1);
  // An unclosed quote makes the rest of the text the path with no parameters; "\"a b\" -x" splits
  // into "a b" and "-x".
  if (close == std::u16string_view::npos) return {std::u16string(target.substr(1)), {}};
  return {std::u16string(target.substr(1, close - 1)), std::u16string(trimmed(target.substr(close + 1)))};
}

}  // namespace vantic
