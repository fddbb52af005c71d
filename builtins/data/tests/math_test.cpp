#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "builtins/data/random_source.h"
#include "data_builtin_fixture.h"

namespace vantic::testing {
namespace {

using MathRowsTest = DataBuiltinTest;

TEST_F(MathRowsTest, FunctionsGiveTheCLibraryValuesAsFloats) {
  struct Case {
    const char* row;
    std::vector<Value> args;
    double expected;
  };
  const double pi = std::acos(-1.0);
  const Case cases[] = {
      {"math_cos", {number(0.0)}, 1.0},
      {"math_sin", {number(pi / 2)}, 1.0},
      {"math_tan", {number(pi / 4)}, std::tan(pi / 4)},
      {"math_acos", {number(-1.0)}, pi},
      {"math_asin", {number(1.0)}, pi / 2},
      {"math_atan", {number(1.0)}, pi / 4},
      {"math_cosh", {number(0.0)}, 1.0},
      {"math_sinh", {number(1.0)}, std::sinh(1.0)},
      {"math_tanh", {number(-1.0)}, std::tanh(-1.0)},
      {"math_exp", {number(1.0)}, std::exp(1.0)},
      {"math_log", {number(std::exp(2.0))}, 2.0},
      {"math_log10", {number(1000.0)}, 3.0},
      {"math_sqrt", {number(2.25)}, 1.5},
      {"math_pow", {number(2.0), number(10.0)}, 1024.0},
      {"math_pow", {number(2.0), number(-1.0)}, 0.5},
      {"math_floor", {number(-1.5)}, -2.0},
      {"math_floor", {number(2.5)}, 2.0},
      {"math_ceil", {number(-1.5)}, -1.0},
      {"math_ceil", {number(2.1)}, 3.0},
      {"math_fabs", {number(-3.25)}, 3.25},
      {"math_exp", {number(1000.0)}, HUGE_VAL},  // overflow gives infinity, no error
      {"math_log", {number(0.0)}, -HUGE_VAL},
  };
  for (const Case& c : cases) {
    Value got = call(c.row, c.args);
    EXPECT_EQ(got.type(), vtFloat) << c.row;
    EXPECT_DOUBLE_EQ(got.asFloat(), c.expected) << c.row << "(" << c.args[0].asFloat() << ")";
  }
  // Outside the domain: not-a-number, still a float and no error.
  for (const char* row : {"math_sqrt", "math_log", "math_acos"}) {
    Value got = call(row, {number(-2.0)});
    EXPECT_EQ(got.type(), vtFloat) << row;
    EXPECT_TRUE(std::isnan(got.asFloat())) << row;
  }
}

TEST_F(MathRowsTest, RandomStaysInRange) {
  EXPECT_EQ(call("math_random", {integer(0)}).asInt(), 0);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(call("math_random", {integer(1)}).asInt(), 0);
    int32_t die = call("math_random", {integer(6)}).asInt();
    EXPECT_GE(die, 0);
    EXPECT_LT(die, 6);
    int32_t wide = call("math_random", {integer(16777216)}).asInt();
    EXPECT_GE(wide, 0);
    EXPECT_LT(wide, 16777216);
    Value f = call("math_random_float", {});
    EXPECT_EQ(f.type(), vtFloat);
    EXPECT_GE(f.asFloat(), 0.0);
    EXPECT_LE(f.asFloat(), 1.0);
    EXPECT_EQ(f.asFloat(), double(float(f.asFloat()))) << "carries single precision only";
  }
  // Above 2^24 and for negative n the exact remainder of the unsigned division.
  for (int i = 0; i < 50; ++i) {
    int32_t big = call("math_random", {integer(INT_MAX)}).asInt();
    EXPECT_GE(big, 0);
    EXPECT_LT(big, INT_MAX);
    call("math_random", {integer(-1)});  // any value, but no failure
  }
}

// The generator is the Machine's own: seeded the same, two Machines draw the
// same numbers, and the rows use it as the formulas say.
TEST_F(MathRowsTest, RandomRowsUseTheMachinesGenerator) {
  RandomSource reference;
  reference.seed(1234);
  machine.state<RandomSource>().seed(1234);
  for (int i = 0; i < 20; ++i) {
    uint32_t r = reference.next();
    EXPECT_EQ(call("math_random", {integer(1000)}).asInt(), int32_t(r % 1000));
    r = reference.next();
    EXPECT_EQ(call("math_random_float", {}).asFloat(), double(float(double(r) / 4294967296.0)));
  }
  // n = 0 draws nothing.
  call("math_random", {integer(0)});
  EXPECT_EQ(uint32_t(call("math_random", {integer(-1)}).asInt()), reference.next() % 0xFFFFFFFFu);
}

TEST(RandomSourceTest, EachMachineIsSeededOnItsOwn) {
  Machine a, b;
  std::vector<uint32_t> first, second;
  for (int i = 0; i < 4; ++i) {
    first.push_back(a.state<RandomSource>().next());
    second.push_back(b.state<RandomSource>().next());
  }
  EXPECT_NE(first, second);
}

TEST_F(MathRowsTest, FormatFloatShowsTheSingleValue) {
  struct Case {
    double x;
    int32_t n;
    std::u16string expected;
  };
  const Case cases[] = {
      {3.14159, 2, u"3.14"},
      {3.14159, 0, u"3"},
      {0.1, 10, u"0.1000000015"},  // the single-precision value shows
      {-2.5, 1, u"-2.5"},
      {2.5, 0, u"2"},  // ties to even, as printf
      {1e10, 2, u"10000000000.00"},
      {0.0, 3, u"0.000"},
      // A negative digit count counts as none.
      {3.75, -1, u"4"},
      {3.75, INT_MIN, u"4"},
      // Too many digits for 31 characters: as many as fit, rounded.
      {1.0, 40, u"1.00000000000000000000000000000"},
      {-1.0 / 3.0, 29, u"-0.3333333432674407958984375000"},
      {123456.0, INT_MAX, u"123456.000000000000000000000000"},
      // The whole part alone does not fit: exponent form within 31 characters.
      {3.4028234663852886e38, 2, u"3.40e+38"},
      {-3.4028234663852886e38, 100, u"-3.402823466385288598117042e+38"},
      {1e300, 2, u"inf"},  // beyond single precision
      {-1e300, 2, u"-inf"},
      // Not a number, whatever its sign bit.
      {std::numeric_limits<double>::quiet_NaN(), 2, u"nan"},
      {std::copysign(std::numeric_limits<double>::quiet_NaN(), -1.0), 2, u"nan"},
      {std::copysign(std::numeric_limits<double>::quiet_NaN(), -1.0), 0, u"nan"},
  };
  for (const Case& c : cases) {
    Value got = call("conv_format_float", {number(c.x), integer(c.n)});
    EXPECT_EQ(got.type(), vtString);
    EXPECT_EQ(got.textView(), c.expected) << c.x << " with " << c.n << " digits: " << utf8FromUtf16(got.textView());
    EXPECT_LE(got.textView().size(), 31u);
  }
}

// Whatever the value and digit count, the text stays within 31 characters.
TEST_F(MathRowsTest, FormatFloatIsAlwaysBounded) {
  const double values[] = {0.0, -0.0, 1e-45, -1.5e-40, 1.0, 9.999999e29, 1e30, -3.4e38, 1e38,
                           std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  for (double x : values) {
    for (int32_t n : {INT_MIN, -1, 0, 6, 20, 31, 32, 1000, INT_MAX}) {
      Value got = call("conv_format_float", {number(x), integer(n)});
      EXPECT_FALSE(got.textView().empty()) << x << " " << n;
      EXPECT_LE(got.textView().size(), 31u) << x << " " << n;
    }
  }
}

TEST_F(MathRowsTest, HexTakesTheValueUnsigned) {
  const std::pair<int32_t, std::u16string> cases[] = {
      {255, u"0xff"}, {0, u"0x0"}, {-1, u"0xffffffff"}, {16, u"0x10"}, {INT_MIN, u"0x80000000"}, {0x0abc, u"0xabc"},
  };
  for (const auto& [v, expected] : cases) EXPECT_EQ(call("conv_hex", {integer(v)}).textView(), expected) << v;
}

}  // namespace
}  // namespace vantic::testing
