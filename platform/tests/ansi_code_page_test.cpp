// Windows-1252 both ways, as the device converts it.
#include <gtest/gtest.h>

#include "platform/ansi_code_page.h"

namespace vantic {
namespace {

TEST(AnsiCodePage, BytesToText) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"plain", u"plain"},
      {"\xE9\xFF", u"\u00E9\u00FF"},
      {"\x80\x8A\x9F", u"\u20AC\u0160\u0178"},  // the 0x80 to 0x9F block
      {"\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},  // undefined: same number
      {"a\x81" "b", u"a\u0081b"},
      {"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(utf16FromAnsi(c.bytes), c.text);
}

TEST(AnsiCodePage, TextToBytes) {
  struct Case {
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {u"plain", "plain"},
      {u"\u00E9\u20AC\u0178", "\xE9\x80\x9F"},
      {u"\u0081\u009D", "\x81\x9D"},
      {u"\u03A9x", "?x"},                // not in the code page
      {u"a\U0001F600b", "a?b"},          // one character, two units
      {std::u16string(u"\xD800z"), "?z"},  // a lone surrogate
      {std::u16string(u"z\xD800"), "z?"},
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ansiFromUtf16(c.text), c.bytes);
}

}  // namespace
}  // namespace vantic
