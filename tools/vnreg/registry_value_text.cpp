/*
 * Converts registry values between stored bytes and the text vnreg takes and prints: type names to
 * numbers and back, DATA arguments to bytes for a given type, and bytes to display text, along
 * with key names and status messages. Text types go through UTF-16 with registryTextData and
 * registryDataText. Numbers are little-endian except REG_DWORD_BIG_ENDIAN. Any type without a form
 * of its own, or a number of the wrong length, falls back to hexadecimal pairs. For REG_MULTI_SZ,
 * the typed two-character separator "\0" is used both when parsing and when printing.
 */
#include "registry_value_text.h"

#include <cerrno>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "platform/registry_hex.h"
#include "vm/ref_string.h"

namespace vantic::vnreg {
namespace {

// typeName and parseTypeName search kTypes linearly, one looking up by number and the other by
// name.
struct TypeEntry {
  uint32_t type;
  const char* name;
};

// Type 6 has a name but no data handling of its own, so its data reads and prints as hexadecimal
// pairs.
constexpr TypeEntry kTypes[] = {
    {RegistryType::kNone, "REG_NONE"},
    {RegistryType::kText, "REG_SZ"},
    {RegistryType::kExpandText, "REG_EXPAND_SZ"},
    {RegistryType::kBinary, "REG_BINARY"},
    {RegistryType::kNumber, "REG_DWORD"},
    {RegistryType::kNumberBigEndian, "REG_DWORD_BIG_ENDIAN"},
    {6, "REG_LINK"},
    {RegistryType::kMultiText, "REG_MULTI_SZ"},
    {RegistryType::kNumber64, "REG_QWORD"},
};

// This is a backslash followed by the character '0', not a NUL byte.
constexpr std::string_view kMultiSeparator = "\\0";

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Upper-cases ASCII only, which is enough for matching names like "reg_sz" or "dword".
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  }
  return out;
}

uint64_t littleEndian(const std::vector<uint8_t>& data) {
  uint64_t v = 0;
  // The first byte is the least significant: 78 56 34 12 gives 0x12345678. At most 8 bytes fit,
  // and callers check the size first.
  for (size_t i = data.size(); i-- > 0;) v = v << 8 | data[i];
  return v;
}

// A whole number: decimal (a leading "-" allowed) or 0x-prefixed hex, in
// [minimum, maximum].
std::optional<uint64_t> parseNumber(std::string_view text, int64_t minimum, uint64_t maximum) {
  std::string s(text);
  if (s.empty()) return std::nullopt;
  // A hex number needs at least one digit after "0x". "0x" alone is read as decimal, where
  // strtoull stops at "x" and *end rejects it.
  bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  char* end = nullptr;
  errno = 0;
  // Negative numbers are returned in two's complement. "-1" gives all bits set, and bytesOf keeps
  // the low bytes, FF FF FF FF for four.
  if (!hex && s[0] == '-') {
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || *end || v < minimum) return std::nullopt;
    return uint64_t(v);
  }
  // Rejects a leading "+" or space, which strtoull would otherwise skip or accept.
  if (!hex && !(s[0] >= '0' && s[0] <= '9')) return std::nullopt;
  unsigned long long v = std::strtoull(hex ? s.c_str() + 2 : s.c_str(), &end, hex ? 16 : 10);
  // errno catches overflow past 64 bits, and *end rejects trailing characters. strtoull would
  // accept a sign after the prefix, so "0x-1" is refused here instead of wrapping around.
  if (errno || *end || v > maximum || (hex && s[2] == '-')) return std::nullopt;
  return uint64_t(v);
}

std::vector<uint8_t> bytesOf(uint64_t value, int count, bool bigEndian) {
  std::vector<uint8_t> out(static_cast<size_t>(count));
  // Takes the lowest `count` bytes: 0x12345678 with a count of 4 gives 78 56 34 12, or 12 34 56 78
  // in big-endian order.
  for (int i = 0; i < count; ++i) out[size_t(bigEndian ? count - 1 - i : i)] = uint8_t(value >> (8 * i));
  return out;
}

}  // namespace

std::optional<KeyName> parseKeyName(std::u16string_view text) {
  // The root is the text before the first backslash. The rest, which may be empty or hold more
  // backslashes, becomes the path unchanged. "HKCU" alone gives an empty path.
  size_t slash = text.find(u'\\');
  auto root = registryRootFromName(text.substr(0, slash));
  if (!root) return std::nullopt;
  return KeyName{*root, slash == std::u16string_view::npos ? std::u16string() : std::u16string(text.substr(slash + 1))};
}

std::string typeName(uint32_t type) {
  for (const TypeEntry& e : kTypes) {
    if (e.type == type) return e.name;
  }
  char buffer[16];
  // Unnamed types print like 0x20, a form that parseTypeName accepts back.
  std::snprintf(buffer, sizeof buffer, "0x%" PRIx32, type);
  return buffer;
}

std::optional<uint32_t> parseTypeName(std::string_view name) {
  std::string wanted = upper(name);
  for (const TypeEntry& e : kTypes) {
    // Matches the full name or the name without "REG_", in any case, so "dword" and "Reg_Dword"
    // both give REG_DWORD.
    if (wanted == e.name || "REG_" + wanted == e.name) return e.type;
  }
  // A number is read from the text as typed, in decimal or 0x hex. Negative numbers fail because
  // the minimum is 0.
  auto number = parseNumber(name, 0, UINT32_MAX);
  if (number) return uint32_t(*number);
  return std::nullopt;
}

std::string dataText(uint32_t type, const std::vector<uint8_t>& data) {
  char buffer[64];
  switch (type) {
    case RegistryType::kText:
    case RegistryType::kExpandText:
      return utf8FromUtf16(registryDataText(data));
    case RegistryType::kMultiText: {
      std::string out;
      std::u16string piece;
      std::vector<std::u16string> pieces;
      // Reads UTF-16 little-endian code units in pairs, and a trailing odd byte is ignored. Texts
      // after an empty one are not shown.
      for (size_t i = 0; i + 1 < data.size(); i += 2) {
        char16_t c = char16_t(data[i] | data[i + 1] << 8);
        if (c == 0) {
          if (piece.empty()) break;  // the empty string ends the list
          pieces.push_back(piece);
          piece.clear();
        } else {
          piece.push_back(c);
        }
      }
      // A last text with no terminating zero is still shown.
      if (!piece.empty()) pieces.push_back(piece);
      for (size_t k = 0; k < pieces.size(); ++k) {
        if (k) out += kMultiSeparator;
        out += utf8FromUtf16(pieces[k]);
      }
      return out;
    }
    case RegistryType::kNumber:
    case RegistryType::kNumberBigEndian:
      // The data is shown as hex and as signed decimal: FF FF FF FF gives "0xffffffff (-1)". Data
      // of any other length falls through to hex.
      if (data.size() == 4) {
        uint32_t v = uint32_t(littleEndian(data));
        // The bytes are stored most significant first, so the value read as little-endian is
        // swapped.
        if (type == RegistryType::kNumberBigEndian) v = __builtin_bswap32(v);
        std::snprintf(buffer, sizeof buffer, "0x%08" PRIx32 " (%" PRId32 ")", v, int32_t(v));
        return buffer;
      }
      break;
    case RegistryType::kNumber64:
      if (data.size() == 8) {
        uint64_t v = littleEndian(data);
        std::snprintf(buffer, sizeof buffer, "0x%016" PRIx64 " (%" PRId64 ")", v, int64_t(v));
        return buffer;
      }
      break;
    default:
      break;
  }
  return utf8FromUtf16(registryHexText(data));
}

std::optional<std::vector<uint8_t>> parseData(uint32_t type, std::string_view text, std::string& error) {
  switch (type) {
    case RegistryType::kText:
    case RegistryType::kExpandText:
      return registryTextData(utf16FromUtf8(text));
    case RegistryType::kMultiText: {
      std::vector<uint8_t> out;
      size_t start = 0;
      // Empty text gives only the two closing zero bytes. A trailing "\0" leaves start equal to
      // the size, so one more empty piece is encoded before the loop stops.
      while (!text.empty() && start <= text.size()) {
        size_t end = text.find(kMultiSeparator, start);
        std::string_view piece = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        std::vector<uint8_t> bytes = registryTextData(utf16FromUtf8(piece));
        out.insert(out.end(), bytes.begin(), bytes.end());
        if (end == std::string_view::npos) break;
        start = end + kMultiSeparator.size();
      }
      out.push_back(0);
      out.push_back(0);
      return out;
    }
    case RegistryType::kNumber:
    case RegistryType::kNumberBigEndian: {
      // Both the signed and the unsigned 32-bit range are accepted, from -2147483648 to
      // 4294967295. -1 and 4294967295 store the same four bytes.
      auto v = parseNumber(text, INT32_MIN, UINT32_MAX);
      if (!v) {
        error = "not a 32-bit number: " + std::string(text);
        return std::nullopt;
      }
      return bytesOf(*v, 4, type == RegistryType::kNumberBigEndian);
    }
    case RegistryType::kNumber64: {
      auto v = parseNumber(text, INT64_MIN, UINT64_MAX);
      if (!v) {
        error = "not a 64-bit number: " + std::string(text);
        return std::nullopt;
      }
      return bytesOf(*v, 8, false);
    }
    default: {
      // Applies to REG_BINARY, REG_NONE, REG_LINK and numbered types. The digits are checked here,
      // so only well-formed text reaches registryHexBytes.
      bool valid = text.size() % 2 == 0;
      for (char c : text) valid = valid && std::isxdigit(static_cast<unsigned char>(c));
      if (!valid) {
        error = "not an even number of hexadecimal digits: " + std::string(text);
        return std::nullopt;
      }
      return registryHexBytes(utf16FromUtf8(text));
    }
  }
}

std::string statusText(int32_t status) {
  namespace St = RegistryStatus;
  // These texts are what failure() in main prints. An unknown status shows as "error" followed by
  // its number.
  switch (status) {
    case St::kSuccess: return "done";
    case St::kNotFound: return "not found";
    case St::kAccessDenied: return "access denied (a root key cannot be deleted)";
    case St::kOutOfMemory: return "out of memory";
    case St::kDiskFull: return "the disk is full";
    case St::kInvalidParameter: return "invalid key or value name";
    case St::kBusy: return "the registry file is busy in another program";
    case St::kBadDatabase: return "the registry file is not a registry this program can read";
    case St::kIoFailed: return "the registry file could not be read or written";
    case St::kKeyDeleted: return "the key was deleted";
    default: return "error " + std::to_string(status);
  }
}

}  // namespace vantic::vnreg
