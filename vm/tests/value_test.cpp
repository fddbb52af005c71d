/*
 * Tests the value layer beneath the opcodes directly, without a Machine: float formatting,
 * leading-number parsing, type conversion, pair promotion, truth, three-way comparison,
 * copy-on-write RefString and UTF-8 conversion.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vm/number_text.h"
#include "vm/value.h"

namespace vantic {
namespace {

std::string text(const Value& v) { return utf8FromUtf16(v.textView()); }

// Fourteen significant digits, trailing zeros dropped but the point kept; exponential form when
// the decimal exponent is 14 or more or -2 or less, with a signed exponent of at least three
// digits, so 0.1 stays fixed while 0.05 becomes "5.e-002".
TEST(FormatFloat, FourteenDigitsThreeDigitExponentsPointKept) {
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {1.0, "1."},
      {100.0, "100."},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {2.0 / 3.0, "0.66666666666667"},
      {0.05, "5.e-002"},
      {1e20, "1.e+020"},
      {-2.25, "-2.25"},
      {0.0, "0."},
      {123456789012345.6, "1.2345678901235e+014"},  // e = 14: exponential
      {12345678901234.0, "12345678901234."},        // e = 13: still fixed
      {99999999999999.5, "1.e+014"},                // rounding moves the exponent
      {0.123456789012345678, "0.12345678901235"},
      {-0.001, "-1.e-003"},
      {1.5e-300, "1.5e-300"},
      {350.0, "350."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8FromUtf16(formatFloat(c.value)), c.expected) << c.value;
  }
}

// Whitespace, then a sign directly before the digits, then digits up to the first other character;
// "- 5" is 0, and "4294967297", 2^32 + 1, wraps to 1. An exponent marker with no digits after it
// is ignored, so "1e" and "1e+x" give 1.
TEST(TextToNumber, LeadingNumberRules) {
  struct IntCase {
    const char16_t* text;
    int32_t expected;
  } ints[] = {{u"12abc", 12}, {u"abc", 0}, {u"", 0}, {u"  -7", -7}, {u"+15", 15}, {u"\t 42 ", 42},
              {u"- 5", 0},    {u"3.9", 3}, {u"4294967297", 1}};
  for (const IntCase& c : ints) EXPECT_EQ(parseIntText(c.text), c.expected) << utf8FromUtf16(c.text);

  struct FloatCase {
    const char16_t* text;
    double expected;
  } floats[] = {{u"3.5e2xyz", 350.0}, {u"abc", 0.0}, {u" -.5", -0.5}, {u"1e", 1.0},
                {u"2.5E-1", 0.25},    {u".", 0.0},   {u"7.", 7.0},   {u"1e+x", 1.0}};
  for (const FloatCase& c : floats) EXPECT_DOUBLE_EQ(parseFloatText(c.text), c.expected) << utf8FromUtf16(c.text);
}

// Narrowing to char keeps the low 16 bits, float to int truncates toward zero, a string becomes
// its first unit or 0 if empty, the char 0 becomes the empty text, and char to int is unsigned.
TEST(ConvertTo, TableOfConversions) {
  Value v = Value::ofInt(65601);
  convertTo(v, vtChar);
  EXPECT_EQ(v.type(), vtChar);
  EXPECT_EQ(v.asChar(), 65);

  v = Value::ofChar(0);
  convertTo(v, vtString);
  EXPECT_EQ(text(v), "");
  v = Value::ofChar(65);
  convertTo(v, vtString);
  EXPECT_EQ(text(v), "A");

  v = Value::ofFloat(-3.9);
  convertTo(v, vtInt);
  EXPECT_EQ(v.asInt(), -3);

  v = Value::ofInt(7);
  convertTo(v, vtStackIndex);
  EXPECT_EQ(v.type(), vtInt);

  v = Value::ofInt(-120);
  convertTo(v, vtString);
  EXPECT_EQ(text(v), "-120");

  v = Value::ofString(u"");
  convertTo(v, vtChar);
  EXPECT_EQ(v.asChar(), 0);

  v = Value::ofString(u"xyz");
  convertTo(v, vtChar);
  EXPECT_EQ(v.asChar(), u'x');

  v = Value::ofChar(0xFFFF);
  convertTo(v, vtInt);
  EXPECT_EQ(v.asInt(), 65535);

  v = Value::ofFloat(70000.7);
  convertTo(v, vtChar);
  EXPECT_EQ(v.asChar(), 70000 & 0xFFFF);

  v = Value::ofInt(3);
  convertTo(v, vtNone);  // codes 4, 5, 8 and above change nothing
  EXPECT_EQ(v.type(), vtInt);
  convertTo(v, 42);
  EXPECT_EQ(v.type(), vtInt);

  v = Value::ofFloat(1e300);  // out of range saturates rather than trapping
  convertTo(v, vtInt);
  EXPECT_EQ(v.asInt(), INT32_MAX);
  v = Value::ofFloat(std::nan(""));
  convertTo(v, vtInt);
  EXPECT_EQ(v.asInt(), 0);
}

// String outranks float, which outranks int; a char or address on either side becomes int, as 'A'
// turns into 65 and the address keeps its payload 9.
TEST(PromotePair, StringBeatsFloatBeatsInteger) {
  Value a = Value::ofString(u"a"), b = Value::ofInt(1);
  promotePair(a, b);
  EXPECT_EQ(text(a), "a");
  EXPECT_EQ(text(b), "1");

  a = Value::ofInt(1), b = Value::ofFloat(2.5);
  promotePair(a, b);
  EXPECT_EQ(a.type(), vtFloat);
  EXPECT_EQ(a.asFloat(), 1.0);

  a = Value::ofChar(u'A'), b = Value::ofInt(3);
  promotePair(a, b);
  EXPECT_EQ(a.type(), vtInt);
  EXPECT_EQ(a.asInt(), 65);
  EXPECT_EQ(b.asInt(), 3);

  a = Value::ofInt(3), b = Value::ofChar(u'A');  // a non-int right side becomes int
  promotePair(a, b);
  EXPECT_EQ(b.type(), vtInt);
  EXPECT_EQ(b.asInt(), 65);

  a = Value::ofAddr(9), b = Value::ofInt(1);
  promotePair(a, b);
  EXPECT_EQ(a.type(), vtInt);
  EXPECT_EQ(a.asInt(), 9);
}

TEST(ToBool, TruthOfEachType) {
  struct Case {
    Value value;
    int32_t expected;
  } cases[] = {
      {Value::ofString(u"0"), 1}, {Value::ofString(u""), 0}, {Value::ofFloat(0.0), 0},
      {Value::ofFloat(-0.1), 1},  {Value::ofInt(-5), 1},     {Value::ofChar(0), 0},
      {Value::ofAddr(7), 7},  // other types keep their integer payload
  };
  for (Case& c : cases) {
    toBool(c.value);
    EXPECT_EQ(c.value.type(), vtInt);
    EXPECT_EQ(c.value.asInt(), c.expected);
  }
}

// The left value's type picks the comparison: text order with a prefix sorting first, chars
// unsigned, a NaN below 1.0, and addresses 1 and 2 equal.
TEST(CompareValues, ThreeWayByLeftType) {
  EXPECT_EQ(compareValues(Value::ofString(u"ab"), Value::ofString(u"abc")), -1);
  EXPECT_EQ(compareValues(Value::ofString(u"b"), Value::ofString(u"abc")), 1);
  EXPECT_EQ(compareValues(Value::ofString(u""), Value::ofString(u"")), 0);
  EXPECT_EQ(compareValues(Value::ofInt(-1), Value::ofInt(1)), -1);
  EXPECT_EQ(compareValues(Value::ofChar(0xFFFF), Value::ofChar(1)), 1);  // unsigned
  EXPECT_EQ(compareValues(Value::ofFloat(std::nan("")), Value::ofFloat(1.0)), -1);
  EXPECT_EQ(compareValues(Value::ofAddr(1), Value::ofAddr(2)), 0);
  EXPECT_EQ(compareText(u"a", u"b"), -1);
}

// append, assign and makePrivate each give b, c and d their own copy before writing, leaving the
// shared "hello" in a intact.
TEST(RefString, CopyOnWriteKeepsSharersUnchanged) {
  RefString a(u"hello");
  RefString b = a;
  EXPECT_TRUE(a.sharesWith(b));
  b.append(RefString(u" world"));
  EXPECT_EQ(a.str(), u"hello");
  EXPECT_EQ(b.str(), u"hello world");

  RefString c = a;
  c.assign(std::u16string_view(u"x"));
  EXPECT_EQ(a.str(), u"hello");

  RefString d = a;
  d.makePrivate()[0] = u'J';
  EXPECT_EQ(a.str(), u"hello");
  EXPECT_EQ(d.str(), u"Jello");

  RefString e;
  // Assigning the char 0 yields an empty text whose at(0) is its terminator.
  e.assign(char16_t(0));
  EXPECT_TRUE(e.empty());
  EXPECT_EQ(e.at(0), 0);

  // Values share text the same way.
  Value v1 = Value::ofString(u"abc");
  Value v2 = v1;
  RefString t = v2.asString();
  t.append(std::u16string_view(u"d"));
  v2.setString(t);
  EXPECT_EQ(text(v1), "abc");
  EXPECT_EQ(text(v2), "abcd");
}

// Growth keeps the buffer terminated: text()[2000] is 0 after 2000 units.
TEST(RefString, RepeatedAppendGrowsInPlace) {
  RefString s;
  for (int i = 0; i < 1000; ++i) s.append(std::u16string_view(u"ab"));
  EXPECT_EQ(s.length(), 2000);
  EXPECT_EQ(s.at(1999), u'b');
  EXPECT_EQ(s.text()[2000], 0);
}

// U+1F600 needs a surrogate pair and survives the round trip; a truncated lead byte and the byte
// 0xFF each become one U+FFFD, keeping the characters around them.
TEST(Utf8, RoundTripAndMalformedInput) {
  std::u16string wide = u"a\u00e9\u20ac\U0001F600";
  EXPECT_EQ(utf16FromUtf8(utf8FromUtf16(wide)), wide);
  EXPECT_EQ(utf16FromUtf8("\xC3"), u"\uFFFD");
  EXPECT_EQ(utf16FromUtf8("a\xFFz"), u"a\uFFFDz");
}

}  // namespace
}  // namespace vantic
