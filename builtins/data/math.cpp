// Floating-point functions of the C library, the two random-number rows and
// the float and hexadecimal conversions. Every row sets its result; domain
// errors give what the C library gives (not-a-number or infinity).
#include "builtins/data/math_builtins.h"

#include <cmath>
#include <cstdint>

#include "builtins/data/conversion_text.h"
#include "builtins/data/random_source.h"
#include "vm/machine.h"

namespace vantic {
namespace {

template <double (*Function)(double)>
void unary(Machine&, Value& result, int, Value* args) {
  result.setFloat(Function(args[0].asFloat()));
}

// Named wrappers, so that the overloaded <cmath> functions have one address.
double cosOf(double x) { return std::cos(x); }
double sinOf(double x) { return std::sin(x); }
double tanOf(double x) { return std::tan(x); }
double acosOf(double x) { return std::acos(x); }
double asinOf(double x) { return std::asin(x); }
double atanOf(double x) { return std::atan(x); }
double coshOf(double x) { return std::cosh(x); }
double sinhOf(double x) { return std::sinh(x); }
double tanhOf(double x) { return std::tanh(x); }
double expOf(double x) { return std::exp(x); }
double logOf(double x) { return std::log(x); }
double log10Of(double x) { return std::log10(x); }
double sqrtOf(double x) { return std::sqrt(x); }
double floorOf(double x) { return std::floor(x); }
double ceilOf(double x) { return std::ceil(x); }
double fabsOf(double x) { return std::fabs(x); }

void mathPow(Machine&, Value& result, int, Value* args) {
  result.setFloat(std::pow(args[0].asFloat(), args[1].asFloat()));
}

// r / 2^32 rounded to single precision: 0 up to 1.0 (reached only when r
// rounds up to it).
void mathRandomFloat(Machine& machine, Value& result, int, Value*) {
  uint32_t r = machine.state<RandomSource>().next();
  result.setFloat(roundToSingle(std::fabs(double(r) / 4294967296.0)));
}

// r mod n with both unsigned; n = 0 gives 0 without drawing a number. For
// 1 <= n <= 2^24 this is 0..n-1. A larger n keeps the exact remainder (the
// single-precision step would only blur it) and a negative n counts as the
// large unsigned number it is, so the result may then be negative.
void mathRandom(Machine& machine, Value& result, int, Value* args) {
  uint32_t n = uint32_t(args[0].asInt());
  if (n == 0) return result.setInt(0);
  result.setInt(int32_t(machine.state<RandomSource>().next() % n));
}

void convFormatFloat(Machine&, Value& result, int, Value* args) {
  result.setString(formatFixedSingle(args[0].asFloat(), args[1].asInt()));
}

void convHex(Machine&, Value& result, int, Value* args) { result.setString(hexText(args[0].asInt())); }

constexpr BuiltinBinding kBindings[] = {
    {"math_random_float", mathRandomFloat},
    {"math_random", mathRandom},
    {"math_cos", unary<cosOf>},
    {"math_sin", unary<sinOf>},
    {"math_tan", unary<tanOf>},
    {"math_acos", unary<acosOf>},
    {"math_asin", unary<asinOf>},
    {"math_atan", unary<atanOf>},
    {"math_cosh", unary<coshOf>},
    {"math_sinh", unary<sinhOf>},
    {"math_tanh", unary<tanhOf>},
    {"math_exp", unary<expOf>},
    {"math_log", unary<logOf>},
    {"math_log10", unary<log10Of>},
    {"math_sqrt", unary<sqrtOf>},
    {"math_pow", mathPow},
    {"math_floor", unary<floorOf>},
    {"math_ceil", unary<ceilOf>},
    {"math_fabs", unary<fabsOf>},
    {"conv_format_float", convFormatFloat},
    {"conv_hex", convHex},
};

}  // namespace

std::span<const BuiltinBinding> mathBuiltins() { return kBindings; }

}  // namespace vantic
