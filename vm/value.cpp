/*
 * Implements the conversion, promotion, truth and comparison rules for the VM's tagged Value.
 * convertTo picks a file-local helper by target type; each helper rewrites the Value in place by
 * switching on its source type, giving the target's zero for types it does not handle. promotePair
 * uses convertTo to bring two operands to one type, and compareValues then reads both payloads as
 * left's type. Float-to-integer conversions share one saturating truncation, so NaN and huge
 * inputs give fixed results.
 */
#include "vm/value.h"

#include <cmath>
#include <limits>

#include "vm/number_rules.h"
#include "vm/number_text.h"

namespace vantic {
namespace {

// Float to integer, truncating toward zero. Values outside the range of a
// 32-bit integer (and NaN) saturate, so the conversion never traps.
int64_t truncateFloat(double d) {
  if (std::isnan(d)) return 0;
  // 9.2e18 sits just below 2^63, so the cast below only sees values an int64_t can hold.
  if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

// Truncates, then clamps to 32 bits: 3e9 gives 2147483647, and -2.7 gives -2.
int32_t floatToInt(double d) {
  int64_t t = truncateFloat(d);
  if (t > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (t < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

// Truncated toward zero to an unsigned integer, low 16 bits kept.
uint16_t floatToChar(double d) { return static_cast<uint16_t>(static_cast<uint64_t>(truncateFloat(d))); }

void toInt(Value& v) {
  switch (v.type()) {
    case vtChar: v.setInt(v.asChar()); break;
    case vtFloat: v.setInt(floatToInt(v.asFloat())); break;
    case vtString: v.setInt(parseIntText(v.textView())); break;
    // Address and stack-index payloads are already integers, so only the tag changes.
    case vtAddr: case vtStackIndex: v.retypeNumber(vtInt); break;
    default: v.setInt(0); break;
  }
}

void toChar(Value& v) {
  switch (v.type()) {
    case vtInt: case vtAddr: case vtStackIndex: v.setChar(static_cast<uint16_t>(v.asInt())); break;
    case vtFloat: v.setChar(floatToChar(v.asFloat())); break;
    // Takes the first UTF-16 code unit, or 0 for an empty string.
    case vtString: v.setChar(v.textView().empty() ? 0 : v.textView()[0]); break;
    default: v.setChar(0); break;
  }
}

void toFloat(Value& v) {
  switch (v.type()) {
    case vtInt: v.setFloat(v.asInt()); break;
    case vtChar: v.setFloat(v.asChar()); break;
    case vtString: v.setFloat(parseFloatText(v.textView())); break;
    default: v.setFloat(0.0); break;
  }
}

void toString(Value& v) {
  switch (v.type()) {
    case vtInt: v.setString(formatInt(v.asInt())); break;
    case vtChar: {
      RefString s;
      s.assign(static_cast<char16_t>(v.asChar()));
      v.setString(s);
      break;
    }
    case vtFloat: v.setString(formatFloat(v.asFloat())); break;
    default: v.setString(RefString()); break;
  }
}

}  // namespace

Value Value::zeroOf(int32_t type) {
  switch (type) {
    case vtChar: return ofChar(0);
    case vtFloat: return ofFloat(0.0);
    case vtString: return ofString(RefString());
    default: return ofInt(0);
  }
}

// Targets vtAddr and vtStackIndex end as vtInt, not their own code: Float 2.9 converted to vtAddr
// gives vtInt 2.
void convertTo(Value& value, int32_t type) {
  if (value.type() == type) return;
  switch (type) {
    case vtInt: case vtAddr: case vtStackIndex: toInt(value); break;
    case vtChar: toChar(value); break;
    case vtFloat: toFloat(value); break;
    case vtString: toString(value); break;
    default: break;  // codes 4, 5, 8 and above change nothing
  }
}

void promotePair(Value& left, Value& right) {
  if (left.type() == right.type()) return;
  // String wins over float, and float over int: Int 3 with Float 1.5 turns left into 3.0. With
  // neither present, whichever side is not vtInt becomes vtInt.
  if (right.type() == vtString) convertTo(left, vtString);
  else if (left.type() == vtString) convertTo(right, vtString);
  else if (right.type() == vtFloat) convertTo(left, vtFloat);
  else if (left.type() == vtFloat) convertTo(right, vtFloat);
  else if (right.type() != vtInt) convertTo(right, vtInt);
  else convertTo(left, vtInt);
}

void toBool(Value& value) {
  int32_t truth;
  switch (value.type()) {
    case vtInt: truth = value.asInt() != 0; break;
    case vtChar: truth = value.asChar() != 0; break;
    case vtFloat: truth = value.asFloat() != 0.0; break;
    case vtString: truth = !value.textView().empty(); break;
    default: truth = value.asInt(); break;
  }
  value.setInt(truth);
}

int compareText(std::u16string_view a, std::u16string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// A non-string right read against a string left yields an empty view, so "abc" against Int 5
// compares as "abc" with "" and gives 1.
int compareValues(const Value& left, const Value& right) {
  switch (left.type()) {
    case vtInt: return rules::compareInts(left.asInt(), right.asInt());
    case vtChar: return rules::compareChars(left.asChar(), right.asChar());
    case vtFloat: return rules::compareFloats(left.asFloat(), right.asFloat());
    case vtString: return compareText(left.textView(), right.textView());
    default: return 0;
  }
}

}  // namespace vantic
