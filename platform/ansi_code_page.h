// The device's ANSI code page (Windows-1252) and UTF-16, converted with iconv.
//
// Both directions behave as the device's conversions do: the five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the
// characters of the same number, and a character the code page cannot hold
// becomes '?'.
#pragma once

#include <string>
#include <string_view>

namespace vantic {

std::u16string utf16FromAnsi(std::string_view bytes);
std::string ansiFromUtf16(std::u16string_view text);

}  // namespace vantic
