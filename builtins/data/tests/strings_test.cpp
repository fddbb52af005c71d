/*
 * Checks the string and character builtin rows: substring cuts with clamped or refused counts,
 * case mapping, span and bounded comparison, reads, writes and searches of single characters, and
 * the character-class bit masks. Most tests hand StringRowsTest::expectRows a table of row name,
 * arguments and expected Value, and it calls each row through the fixture and compares type and
 * payload. charClassBits and upperCaseUnit are also tested directly against the C locale and
 * Unicode. The last two tests show that rows which change text work on a copy, whether called
 * directly or from a running applet whose globals hold the strings.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "builtins/data/strings_unicode.h"
#include "data_builtin_fixture.h"

namespace vantic::testing {
namespace {

// A row, its arguments and the value it must give (type and payload).
struct RowCase {
  // Catalog name of the builtin row to call.
  const char* row;
  std::vector<Value> args;
  // Compared by type first, then by text for strings or by asInt for any other type.
  Value expected;
};

// Turns a Value into readable text for failure messages: strings as quoted UTF-8, anything else as
// its type number and int payload.
std::string describe(const Value& v) {
  if (v.isString()) return "string \"" + utf8FromUtf16(v.textView()) + "\"";
  return "type " + std::to_string(int(v.type())) + " payload " + std::to_string(v.asInt());
}

class StringRowsTest : public DataBuiltinTest {
 protected:
  // Runs every case even after a failure. The case index comes from the pointer distance into the
  // vector, so each message names the failing entry.
  void expectRows(const std::vector<RowCase>& cases) {
    for (const RowCase& c : cases) {
      Value got = call(c.row, c.args);
      bool same = got.type() == c.expected.type() &&
                  (got.isString() ? got.textView() == c.expected.textView() : got.asInt() == c.expected.asInt());
      EXPECT_TRUE(same) << c.row << " case " << (&c - cases.data()) << ": got " << describe(got) << ", want "
                        << describe(c.expected);
    }
  }
};

// Built with an explicit length of 5, because construction from the literal alone would stop at
// the zero unit and keep only "ab".
const std::u16string kEmbeddedZero(u"ab\0ab", 5);

TEST_F(StringRowsTest, LengthCountsStoredUnits) {
  // The embedded zero counts, so the length is the stored unit count and not the position of the
  // first 0.
  expectRows({
      {"str_length", {text(u"")}, integer(0)},
      {"str_length", {text(u"hello")}, integer(5)},
      {"str_length", {text(kEmbeddedZero)}, integer(5)},
  });
}

TEST_F(StringRowsTest, LeftAndRightClampTheirCount) {
  // Negative counts, INT_MIN included, give an empty string, and counts past the end give the
  // whole text, so no count can reach outside it.
  expectRows({
      {"str_left", {text(u"abc"), integer(0)}, text(u"")},
      {"str_left", {text(u"abc"), integer(-5)}, text(u"")},
      {"str_left", {text(u"abc"), integer(INT_MIN)}, text(u"")},
      {"str_left", {text(u"abc"), integer(1)}, text(u"a")},
      {"str_left", {text(u"abc"), integer(3)}, text(u"abc")},
      {"str_left", {text(u"abc"), integer(10)}, text(u"abc")},
      {"str_left", {text(u"abc"), integer(INT_MAX)}, text(u"abc")},
      {"str_left", {text(u""), integer(2)}, text(u"")},
      {"str_right", {text(u"abc"), integer(2)}, text(u"bc")},
      {"str_right", {text(u"abc"), integer(0)}, text(u"")},
      {"str_right", {text(u"abc"), integer(-1)}, text(u"")},
      {"str_right", {text(u"abc"), integer(3)}, text(u"abc")},
      {"str_right", {text(u"abc"), integer(INT_MAX)}, text(u"abc")},
  });
}

TEST_F(StringRowsTest, MidCutsCountThenRefusesBadStarts) {
  // The count is clamped to what remains after the start, so 10 units from position 3 of "hello"
  // give "lo". A negative start gives an empty string even when start plus count would reach into
  // the text, as -5 with 7 shows. A start at the end, or INT_MAX with INT_MAX, also gives an empty
  // string.
  expectRows({
      {"str_mid", {text(u"hello"), integer(1), integer(3)}, text(u"ell")},
      {"str_mid", {text(u"hello"), integer(3), integer(10)}, text(u"lo")},
      {"str_mid", {text(u"hello"), integer(0), integer(5)}, text(u"hello")},
      {"str_mid", {text(u"hello"), integer(4), integer(INT_MAX)}, text(u"o")},
      {"str_mid", {text(u"hello"), integer(5), integer(1)}, text(u"")},
      {"str_mid", {text(u"hello"), integer(-1), integer(2)}, text(u"")},
      {"str_mid", {text(u"hello"), integer(-5), integer(7)}, text(u"")},
      {"str_mid", {text(u"hello"), integer(1), integer(-1)}, text(u"")},
      {"str_mid", {text(u"hello"), integer(2), integer(0)}, text(u"")},
      {"str_mid", {text(u"hello"), integer(INT_MAX), integer(INT_MAX)}, text(u"")},
      {"str_mid", {text(u"hello"), integer(1), integer(INT_MIN)}, text(u"")},
      {"str_mid", {text(u""), integer(0), integer(1)}, text(u"")},
  });
}

TEST_F(StringRowsTest, CaseMappingAndReversal) {
  expectRows({
      {"str_upper", {text(u"abc-1 xyz")}, text(u"ABC-1 XYZ")},
      {"str_upper", {text(u"\u00e9t\u00e9 \u00ff \u03c9")}, text(u"\u00c9T\u00c9 \u0178 \u03a9")},
      {"str_upper", {text(u"stra\u00dfe")}, text(u"STRA\u00dfE")},  // no one-unit upper case for sharp s
      {"str_upper", {text(u"")}, text(u"")},
      {"str_lower", {text(u"ABC-1 XYZ")}, text(u"abc-1 xyz")},
      {"str_lower", {text(u"\u00c0\u0130\u03a9")}, text(u"\u00e0i\u03c9")},
      {"str_reverse", {text(u"abc")}, text(u"cba")},
      {"str_reverse", {text(u"a")}, text(u"a")},
      {"str_reverse", {text(u"")}, text(u"")},
  });
}

TEST_F(StringRowsTest, SpanAndBoundedCompare) {
  // str_span counts the leading units of the first text that occur in the second. It stops at the
  // first 0, so the text with the embedded zero spans 2, and an empty set spans nothing.
  expectRows({
      {"str_span", {text(u"aabbc"), text(u"ab")}, integer(4)},
      {"str_span", {text(u"abab"), text(u"ba")}, integer(4)},
      {"str_span", {text(u"cab"), text(u"ab")}, integer(0)},
      {"str_span", {text(u""), text(u"ab")}, integer(0)},
      {"str_span", {text(u"abc"), text(u"")}, integer(0)},
      {"str_span", {text(kEmbeddedZero), text(u"ab")}, integer(2)},  // the text ends at its first 0
      {"str_ncompare", {text(u"abcd"), text(u"abce"), integer(3)}, integer(0)},
      {"str_ncompare", {text(u"abcd"), text(u"abcd"), integer(100)}, integer(0)},
      {"str_ncompare", {text(u"abc"), text(u"xyz"), integer(0)}, integer(0)},
      {"str_ncompare", {text(u""), text(u""), integer(-1)}, integer(0)},
  });
  // Only the sign of a comparison result is pinned, not its size.
  auto sign = [](int32_t v) { return (v > 0) - (v < 0); };
  struct Order {
    std::u16string a, b;
    int32_t n;
    int expected;
  };
  const Order orders[] = {
      {u"abcd", u"abce", 4, -1},
      {u"abce", u"abcd", 4, 1},
      {u"abc", u"abd", -1, -1},        // a negative n compares the whole strings
      {u"ab", u"abc", 5, -1},          // the shorter prefix sorts first
      {u"\u00e9", u"z", 1, 1},         // by code unit, not by letter
      {u"\uffff", u"a", 1, 1},         // units are unsigned
      {u"a", u"A", 1, 1},              // no case folding
  };
  for (const Order& o : orders) {
    EXPECT_EQ(sign(call("str_ncompare", {text(o.a), text(o.b), integer(o.n)}).asInt()), o.expected)
        << utf8FromUtf16(o.a) << " vs " << utf8FromUtf16(o.b) << " n=" << o.n;
  }
}

TEST_F(StringRowsTest, SingleCharactersAndSearch) {
  // Out-of-range indexes, negative ones included, read the zero character and make str_set_char
  // return an empty string rather than the original. The searches, unlike str_span, go past an
  // embedded 0: they find the zero itself at 2 and the last 'a' at 3.
  expectRows({
      {"str_char_at", {text(u"abc"), integer(1)}, character(u'b')},
      {"str_char_at", {text(u"abc"), integer(0)}, character(u'a')},
      {"str_char_at", {text(u"abc"), integer(3)}, character(0)},
      {"str_char_at", {text(u"abc"), integer(-1)}, character(0)},
      {"str_char_at", {text(u"abc"), integer(INT_MIN)}, character(0)},
      {"str_char_at", {text(u""), integer(0)}, character(0)},
      {"str_set_char", {text(u"abc"), integer(1), character(u'X')}, text(u"aXc")},
      {"str_set_char", {text(u"abc"), integer(2), character(u'\u20ac')}, text(u"ab\u20ac")},
      {"str_set_char", {text(u"abc"), integer(3), character(u'X')}, text(u"")},
      {"str_set_char", {text(u"abc"), integer(-1), character(u'X')}, text(u"")},
      {"str_set_char", {text(u""), integer(0), character(u'X')}, text(u"")},
      {"str_find_char", {text(u"banana"), character(u'a')}, integer(1)},
      {"str_find_char", {text(u"banana"), character(u'z')}, integer(-1)},
      {"str_find_char", {text(u"banana"), character(u'A')}, integer(-1)},
      {"str_find_char", {text(u""), character(u'a')}, integer(-1)},
      {"str_find_char", {text(u"banana"), integer(0x10061)}, integer(1)},  // only the low 16 bits count
      {"str_find_char", {text(kEmbeddedZero), character(u'\0')}, integer(2)},
      {"str_find_last_char", {text(u"banana"), character(u'a')}, integer(5)},
      {"str_find_last_char", {text(u"banana"), character(u'b')}, integer(0)},
      {"str_find_last_char", {text(u"banana"), character(u'z')}, integer(-1)},
      {"str_find_last_char", {text(u""), character(u'a')}, integer(-1)},
      {"str_find_last_char", {text(kEmbeddedZero), character(u'a')}, integer(3)},  // past the 0
  });
}

TEST_F(StringRowsTest, SettingTheZeroCharacterKeepsTheStoredLength) {
  // Writing a 0 unit replaces the middle unit in place; the stored length stays 3, so the text
  // does not end at the new zero.
  Value got = call("str_set_char", {text(u"abc"), integer(1), character(0)});
  EXPECT_EQ(got.textView(), std::u16string_view(u"a\0c", 3));
}

TEST_F(StringRowsTest, CharacterTestsReturnTheirMaskedBits) {
  struct Bits {
    char16_t c;
    // The results expected from str_is_alpha, str_is_alnum, str_is_upper and str_is_lower for c.
    int32_t alpha, alnum, upper, lower;
  };
  // The rows return class bits rather than a plain true. A capital gives 0x101 (letter 0x100 with
  // upper 0x1) and a small letter 0x102, while a digit gives 4 for alnum. A CJK ideograph is a
  // letter of neither case, and Arabic-Indic digit three is a digit but no letter.
  const Bits table[] = {
      {u'A', 0x101, 0x101, 1, 0},       {u'a', 0x102, 0x102, 0, 2},      {u'Z', 0x101, 0x101, 1, 0},
      {u'z', 0x102, 0x102, 0, 2},       {u'7', 0, 4, 0, 0},              {u' ', 0, 0, 0, 0},
      {u'_', 0, 0, 0, 0},               {u'\0', 0, 0, 0, 0},             {u'\u00e9', 0x102, 0x102, 0, 2},
      {u'\u00c9', 0x101, 0x101, 1, 0},  {u'\u03a9', 0x101, 0x101, 1, 0}, {u'\u00df', 0x102, 0x102, 0, 2},
      {u'\u4e2d', 0x100, 0x100, 0, 0},  {u'\u0663', 0, 4, 0, 0},         {u'\u00d7', 0, 0, 0, 0},
  };
  for (const Bits& b : table) {
    SCOPED_TRACE(int(b.c));
    EXPECT_EQ(call("str_is_alpha", {character(b.c)}).asInt(), b.alpha);
    EXPECT_EQ(call("str_is_alnum", {character(b.c)}).asInt(), b.alnum);
    EXPECT_EQ(call("str_is_upper", {character(b.c)}).asInt(), b.upper);
    EXPECT_EQ(call("str_is_lower", {character(b.c)}).asInt(), b.lower);
  }
  // The character is the argument's low 16 bits.
  EXPECT_EQ(call("str_is_alpha", {integer(0x70041)}).asInt(), 0x101);
}

// Every ASCII character carries exactly the classes of the C locale.
TEST(CharClassBits, AsciiMatchesTheCLocale) {
  for (int c = 0; c < 128; ++c) {
    // The bit layout: upper 0x1, lower 0x2, digit 0x4, space 0x8, punctuation 0x10, control 0x20,
    // blank 0x40, hex digit 0x80, letter 0x100.
    int32_t expected = (std::isupper(c) ? 0x1 : 0) | (std::islower(c) ? 0x2 : 0) | (std::isdigit(c) ? 0x4 : 0) |
                       (std::isspace(c) ? 0x8 : 0) | (std::ispunct(c) ? 0x10 : 0) | (std::iscntrl(c) ? 0x20 : 0) |
                       (std::isblank(c) ? 0x40 : 0) | (std::isxdigit(c) ? 0x80 : 0) | (std::isalpha(c) ? 0x100 : 0);
    // Every code from 0 to 127 is checked, so any class bit that is set or missing in the ASCII
    // range fails.
    EXPECT_EQ(charClassBits(char16_t(c)), expected) << "character " << c;
  }
}

TEST(CharClassBits, BeyondAsciiFollowsUnicode) {
  EXPECT_EQ(charClassBits(u'\u00a0') & 0x48, 0x48);  // no-break space: space and blank
  EXPECT_EQ(charClassBits(u'\u3000') & 0x8, 0x8);    // ideographic space
  EXPECT_EQ(charClassBits(u'\u0085') & 0x20, 0x20);  // next line: a control
  EXPECT_EQ(charClassBits(u'\u00bf') & 0x10, 0x10);  // inverted question mark: punctuation
  EXPECT_EQ(charClassBits(u'\uff21') & 0x181, 0x181);  // fullwidth A: upper letter, hex digit
  EXPECT_EQ(charClassBits(char16_t(0xD83D)), 0);  // a lone surrogate half: no class
  // A lone surrogate half also has no case mapping, so it comes back unchanged.
  EXPECT_EQ(upperCaseUnit(char16_t(0xD83D)), char16_t(0xD83D));
}

// The whole-string rows change a private copy: the variable that was
// passed keeps its text, and so does every other handle on it.
TEST_F(StringRowsTest, CallersVariableNeverChanges) {
  // Two cells: the original variable and a copy that shares its string representation.
  uint32_t variable = allocate(2);
  ASSERT_TRUE(machine.write(variable, text(u"abc")));
  ASSERT_TRUE(machine.write(variable + 1, cell(variable)));  // a second variable sharing the text
  const std::pair<const char*, std::vector<Value>> calls[] = {
      {"str_upper", {}}, {"str_lower", {}}, {"str_reverse", {}}, {"str_set_char", {integer(0), character(u'X')}},
  };
  for (const auto& [row, extra] : calls) {
    std::vector<Value> args{cell(variable)};
    args.insert(args.end(), extra.begin(), extra.end());
    Value got = call(row, args);
    // The result has a representation of its own, so neither cell sees the change.
    EXPECT_NE(got.stringRep(), cell(variable).stringRep()) << row;
    EXPECT_EQ(cell(variable).textView(), u"abc") << row;
    EXPECT_EQ(cell(variable + 1).textView(), u"abc") << row;
    // The argument slot the row was called with also keeps the original text.
    EXPECT_EQ(machine.arguments[0].textView(), u"abc") << row;
  }
  // Parts get a representation of their own even when they are the whole text.
  Value whole = call("str_left", {cell(variable), integer(10)});
  EXPECT_EQ(whole.textView(), u"abc");
  EXPECT_NE(whole.stringRep(), cell(variable).stringRep());
}

// The same through a running applet: the global keeps its text after calls
// whose results are stored in other globals.
TEST_F(StringRowsTest, AppletGlobalsKeepTheirTextAcrossCalls) {
  // Builds one instruction from an opcode and an optional operand.
  auto op = [](Opcode code, int32_t operand = 0) { return Instruction::make(code, operand); };
  auto builtin = [](const char* name, int argc) {
    // The LibraryCall operand carries the argument count from bit 16 upward, beside the row's
    // catalog index below it.
    return Instruction::make(LibraryCall, catalog::findByName(name)->index | (argc << 16));
  };
  AppletImage image;
  image.strings = {u"abc"};
  GlobalBlock globals;
  // One string field and three elements; the checks below read cells 1 to 3, where the program
  // saved its three values.
  globals.fields = 1;
  globals.elements = 3;
  globals.fieldTypes = {uint8_t(vtString)};
  image.globals = {globals};
  // Each statement pushes a cell number, computes a value, saves it there and pops what is left.
  // "abc" goes into cell 1, the upper case of cell 1 into cell 2, and cell 1 with unit 0 set to
  // 'X' into cell 3.
  image.code = {
      op(CInt, 1), op(CString, 0), op(Save), op(Pop),
      op(CInt, 2), op(CInt, 1), op(Load), builtin("str_upper", 1), op(Save), op(Pop),
      op(CInt, 3), op(CInt, 1), op(Load), op(CInt, 0), op(CChar, 'X'), builtin("str_set_char", 3), op(Save), op(Pop),
      op(Halt),
  };
  ASSERT_TRUE(machine.runImage(image, u"\\strings.app"));
  // Cell 1 still reads "abc" after both calls loaded it, so neither row wrote through to the
  // global.
  EXPECT_EQ(cell(1).textView(), u"abc");
  EXPECT_EQ(cell(2).textView(), u"ABC");
  EXPECT_EQ(cell(3).textView(), u"Xbc");
}

}  // namespace
}  // namespace vantic::testing
