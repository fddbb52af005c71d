// How vnreg writes registry keys and values as text and reads them back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace vantic::vnreg {

// "HKEY_CURRENT_USER\Software\X" (or "HKCU\Software\X"): the root and the
// path below it; none when the first component names no root.
struct KeyName {
  RegistryRoot root;
  std::u16string path;
};
std::optional<KeyName> parseKeyName(std::u16string_view text);

// "REG_SZ", "REG_DWORD", ...; "0x<n>" for type numbers without a name.
std::string typeName(uint32_t type);
// The type of a name as typeName gives it (any case, "REG_" optional), or a
// decimal or 0x-prefixed number.
std::optional<uint32_t> parseTypeName(std::string_view name);

// The data shown for a value: text for the text types (the strings of a
// REG_MULTI_SZ separated by "\0"), "0x0000002a (42)" for numbers, upper-case
// hexadecimal pairs for everything else.
std::string dataText(uint32_t type, const std::vector<uint8_t>& data);

// The bytes to store for DATA given on the command line; none (with a
// reason) when DATA does not fit the type. Text types: the text with its
// terminator (REG_MULTI_SZ: strings separated by "\0"). REG_DWORD and
// REG_QWORD: a decimal number (negative allowed) or 0x-prefixed hex. Other
// types: an even number of hexadecimal digits.
std::optional<std::vector<uint8_t>> parseData(uint32_t type, std::string_view text, std::string& error);

// A sentence for a registry status.
std::string statusText(int32_t status);

}  // namespace vantic::vnreg
