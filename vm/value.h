// Value: the VM's tagged datum.
//
// 16 bytes: a type code and an 8-byte payload. A string Value keeps its
// StringRep pointer in the payload, so copying a number never touches a
// reference count; only string Values do.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "vm/ref_string.h"

namespace vantic {

enum ValueType : int32_t {
  vtInt = 0,
  vtChar = 1,
  vtFloat = 2,
  vtString = 3,
  vtVoid = 5,
  vtAddr = 6,
  vtStackIndex = 7,
  vtNone = 8,
};

class Value {
 public:
  Value() : type_(vtNone) { u_.raw = 0; }
  Value(const Value& other) : type_(other.type_), u_(other.u_) {
    if (type_ == vtString) StringRep::retain(u_.str);
  }
  Value(Value&& other) noexcept : type_(other.type_), u_(other.u_) {
    if (type_ == vtString) other.type_ = vtNone;
  }
  ~Value() {
    if (type_ == vtString) StringRep::release(u_.str);
  }
  Value& operator=(const Value& other) {
    if (other.type_ == vtString) StringRep::retain(other.u_.str);
    if (type_ == vtString) StringRep::release(u_.str);
    type_ = other.type_;
    u_ = other.u_;
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      if (type_ == vtString) StringRep::release(u_.str);
      type_ = other.type_;
      u_ = other.u_;
      if (type_ == vtString) other.type_ = vtNone;
    }
    return *this;
  }

  static Value ofInt(int32_t v) { Value r; r.type_ = vtInt; r.u_.raw = 0; r.u_.i = v; return r; }
  static Value ofChar(uint16_t c) { Value r; r.type_ = vtChar; r.u_.raw = 0; r.u_.i = c; return r; }
  static Value ofFloat(double d) { Value r; r.type_ = vtFloat; r.u_.d = d; return r; }
  static Value ofString(const RefString& s) { Value r; r.setString(s); return r; }
  static Value ofString(std::u16string_view s) { return ofString(RefString(s)); }
  static Value ofAddr(int32_t v) { Value r; r.type_ = vtAddr; r.u_.raw = 0; r.u_.i = v; return r; }
  static Value ofStackIndex(int32_t v) { Value r; r.type_ = vtStackIndex; r.u_.raw = 0; r.u_.i = v; return r; }
  // The zero value of a field type code (0 to 3); other codes give vtInt 0.
  static Value zeroOf(int32_t type);

  ValueType type() const { return static_cast<ValueType>(type_); }
  bool isString() const { return type_ == vtString; }

  // Payload readers. Each reads the storage as that kind, whatever the type,
  // as a built-in reads the payload of the type it declares.
  int32_t asInt() const { return type_ == vtString ? 0 : u_.i; }
  uint16_t asChar() const { return static_cast<uint16_t>(asInt()); }
  double asFloat() const { return type_ == vtString ? 0.0 : u_.d; }
  // The text; empty unless the Value is a string.
  RefString asString() const { return type_ == vtString ? RefString::fromRep(u_.str) : RefString(); }
  std::u16string_view textView() const {
    if (type_ != vtString || !u_.str) return {};
    return {u_.str->text, static_cast<size_t>(u_.str->length)};
  }
  // The 8 payload bytes, bit for bit (file-time values travel in a vtFloat).
  uint64_t rawBits() const { return type_ == vtString ? 0 : u_.bits; }

  void setInt(int32_t v) { dropString(); type_ = vtInt; u_.raw = 0; u_.i = v; }
  void setChar(uint16_t c) { dropString(); type_ = vtChar; u_.raw = 0; u_.i = c; }
  void setFloat(double d) { dropString(); type_ = vtFloat; u_.d = d; }
  void setRawFloatBits(uint64_t bits) { dropString(); type_ = vtFloat; u_.bits = bits; }
  void setString(const RefString& s) {
    StringRep* rep = s.rep();
    StringRep::retain(rep);
    dropString();
    type_ = vtString;
    u_.str = rep;
  }
  void setString(std::u16string_view s) { setString(RefString(s)); }
  void setAddr(int32_t v) { dropString(); type_ = vtAddr; u_.raw = 0; u_.i = v; }
  void setStackIndex(int32_t v) { dropString(); type_ = vtStackIndex; u_.raw = 0; u_.i = v; }
  // Changes only the type code of a non-string Value (payload kept).
  void retypeNumber(ValueType t) { dropString(); type_ = t; }
  void setNone() { dropString(); type_ = vtNone; }

  // Direct payload access for the opcode handlers' hot paths; the caller
  // knows the type.
  int32_t& intRef() { return u_.i; }
  double& floatRef() { return u_.d; }
  // The string's representation slot, for handlers that edit a string in place.
  StringRep* stringRep() const { return type_ == vtString ? u_.str : nullptr; }
  void adoptStringRep(StringRep* rep) { dropString(); type_ = vtString; u_.str = rep; }

 private:
  void dropString() {
    if (type_ == vtString) {
      StringRep::release(u_.str);
      type_ = vtNone;
    }
  }

  int32_t type_;
  union Payload {
    int32_t i;
    double d;
    StringRep* str;
    uint64_t bits;
    int64_t raw;
  } u_;
};

static_assert(sizeof(Value) == 16, "Value stays compact");

// Converts in place to `type` by the language's conversion table.
void convertTo(Value& value, int32_t type);
// Brings two operands to a common type; the opcode then works in left's type.
void promotePair(Value& left, Value& right);
// Replaces the value by vtInt 0 or 1 (other types keep their integer payload).
void toBool(Value& value);
// -1, 0 or 1, reading right's payload as left's type.
int compareValues(const Value& left, const Value& right);
// -1, 0 or 1 by code units; the shorter of a prefix pair is smaller.
int compareText(std::u16string_view a, std::u16string_view b);

}  // namespace vantic
