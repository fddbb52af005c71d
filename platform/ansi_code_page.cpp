#include "platform/ansi_code_page.h"

#include <errno.h>
#include <iconv.h>

#include "vm/little_endian.h"

namespace vantic {
namespace {

constexpr const char* kAnsiCodePage = "WINDOWS-1252";
constexpr const char* kUtf16 = "UTF-16LE";

// One iconv conversion descriptor for the length of a call.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as it can; returns false at a unit it cannot convert
  // (left at `in`) or on any other error.
  bool convert(const char*& in, size_t& inLeft, std::string& out) {
    while (inLeft > 0) {
      char buffer[256];
      char* to = buffer;
      size_t toLeft = sizeof buffer;
      size_t done = iconv(cd_, const_cast<char**>(&in), &inLeft, &to, &toLeft);
      out.append(buffer, size_t(to - buffer));
      if (done == size_t(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t cd_;
};

// The bytes that Windows-1252 leaves without a character.
bool isUndefinedAnsiByte(char16_t unit) {
  return unit == 0x81 || unit == 0x8D || unit == 0x8F || unit == 0x90 || unit == 0x9D;
}

void appendUnit(std::string& utf16le, char16_t unit) { little_endian::append(utf16le, unit, 2); }

const uint8_t* unsignedBytes(const char* bytes) { return reinterpret_cast<const uint8_t*>(bytes); }

std::u16string fromUtf16le(const std::string& bytes) { return little_endian::utf16(unsignedBytes(bytes.data()), bytes.size()); }

}  // namespace

std::u16string utf16FromAnsi(std::string_view bytes) {
  Converter converter(kUtf16, kAnsiCodePage);
  std::string utf16le;
  const char* in = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    if (converter.ok() && converter.convert(in, left, utf16le)) break;
    // An undefined byte (or no converter at all): the character of that number.
    appendUnit(utf16le, char16_t(uint8_t(*in)));
    ++in;
    --left;
  }
  return fromUtf16le(utf16le);
}

std::string ansiFromUtf16(std::u16string_view text) {
  Converter converter(kAnsiCodePage, kUtf16);
  std::string utf16le;
  utf16le.reserve(text.size() * 2);
  little_endian::appendUtf16(utf16le, text);
  std::string out;
  const char* in = utf16le.data();
  size_t left = utf16le.size();
  while (left > 0) {
    if (converter.ok() && converter.convert(in, left, out)) break;
    // A character the code page lacks: one '?' for it (a surrogate pair is
    // one character; a lone surrogate is one unit).
    char16_t unit = char16_t(little_endian::load16(unsignedBytes(in)));
    size_t skip = 2;
    if (unit >= 0xD800 && unit < 0xDC00 && left >= 4) {
      char16_t next = char16_t(little_endian::load16(unsignedBytes(in + 2)));
      if (next >= 0xDC00 && next < 0xE000) skip = 4;
    }
    bool sameNumber = converter.ok() ? isUndefinedAnsiByte(unit) : unit < 0x100;
    out.push_back(sameNumber ? char(unit) : '?');
    in += skip;
    left -= skip;
  }
  return out;
}

}  // namespace vantic
