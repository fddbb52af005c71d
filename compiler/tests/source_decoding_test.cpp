// The compiler reads source bytes as the editor shows them: both marks of
// UTF-16, UTF-8 with or without its mark, else Windows-1252 up to the first
// zero byte. (The editor's own reader has the same table in its tests; the
// source_decoding fuzz target compares the two.)
#include <gtest/gtest.h>

#include <string>

#include "compiler/source_files.h"

namespace vantic::compiler {
namespace {

TEST(SourceDecoding, ReadsEveryEncodingAsTheEditorDoes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"little-endian mark", "\xFF\xFEi\0\xAC\x20"s, u"i\u20AC"},
      {"big-endian mark", "\xFE\xFF\0i\x20\xAC"s, u"i\u20AC"},
      {"big-endian, odd last byte ignored", "\xFE\xFF\0a\0"s, u"a"},
      {"mark alone", "\xFE\xFF"s, u""},
      {"UTF-8", "caf\xC3\xA9"s, u"caf\u00E9"},
      {"UTF-8 with its mark", "\xEF\xBB\xBFok"s, u"ok"},
      {"UTF-8 keeps a zero character", "a\0b"s, u"a\0b"s},
      {"Windows-1252", "\x80\x93x\x94\x81"s, u"\u20AC\u201Cx\u201D\u0081"},
      {"Windows-1252 up to a zero byte", "a\xE9\0z"s, u"a\u00E9"},
      {"a UTF-8 mark before Windows-1252", "\xEF\xBB\xBF\xE9"s, u"\u00EF\u00BB\u00BF\u00E9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeSource(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace vantic::compiler
