/*
 * Converts between the applet's cells and variants in both directions. Property writes turn a
 * cell's value into a variant by the cell's type, and method arguments turn a cell's raw payload
 * into a variant by a requested type number. Results and read properties go back into one cell, or
 * into two for VT_CY, and cellValue decides which variant types convert at all.
 */
#include "builtins/automation/automation_values.h"

#include <cstring>

#include "vm/machine.h"

namespace vantic {
namespace {

// Set to empty before the type is written, so the payload starts from that empty state.
VnVariant typed(uint16_t vt) {
  VnVariant v;
  vn_variant_init(&v);
  v.vt = vt;
  return v;
}

// A variant holding a copy of the text; none when out of memory.
std::optional<VnVariant> textVariant(std::u16string_view text) {
  VnVariant v = typed(VN_VT_BSTR);
  v.value.bstrVal = vn_string_alloc(text.data(), uint32_t(text.size()));
  if (!v.value.bstrVal) return std::nullopt;
  return v;
}

// Reinterprets the payload's 64 bits, so an argument of a float type reads the cell's bits
// whatever the cell holds.
double doubleOf(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// The cell's value converted for reading, or none when the cell is not there.
std::optional<Value> cell(Machine& machine, uint32_t address) {
  Value value;
  if (!machine.read(address, value)) return std::nullopt;
  return value;
}

// The value of a variant that converts to one cell.
std::optional<Value> cellValue(const VnVariant& v) {
  switch (v.vt) {
    case VN_VT_I2:
    case VN_VT_BOOL: return Value::ofInt(v.value.iVal);
    case VN_VT_I4:
    case VN_VT_UI4:
    case VN_VT_INT:
    case VN_VT_UINT:
    case VN_VT_ERROR: return Value::ofInt(v.value.lVal);
    case VN_VT_UI1: return Value::ofInt(v.value.bVal);
    case VN_VT_UI2: return Value::ofInt(v.value.uiVal);
    case VN_VT_I1: return Value::ofChar(uint16_t(int16_t(v.value.cVal)));
    case VN_VT_R4: return Value::ofFloat(double(v.value.fltVal));
    case VN_VT_R8:
    case VN_VT_DATE: return Value::ofFloat(v.value.dblVal);
    case VN_VT_BSTR: return Value::ofString(std::u16string_view(v.value.bstrVal, vn_string_length(v.value.bstrVal)));
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<VnVariant> variantForPut(const Value& value) {
  switch (value.type()) {
    case vtInt: {
      VnVariant v = typed(VN_VT_INT);
      v.value.lVal = value.asInt();
      return v;
    }
    case vtChar: {
      VnVariant v = typed(VN_VT_I1);
      // Keeps only the low 8 bits: 0x1FF becomes -1.
      v.value.cVal = int8_t(value.asInt() & 0xFF);
      return v;
    }
    case vtFloat: {
      VnVariant v = typed(VN_VT_R8);
      v.value.dblVal = value.asFloat();
      return v;
    }
    case vtString: return textVariant(value.textView());
    default: return std::nullopt;
  }
}

std::optional<VnVariant> variantForArgument(Machine& machine, int32_t type, uint32_t address) {
  auto first = cell(machine, address);
  if (!first) return std::nullopt;
  uint64_t bits = first->rawBits();
  switch (type) {
    // These numbers all give VT_I4 from the low 32 bits of the payload: bits 0x100000005 give 5.
    case 2: case 3: case 11: case 17: case 18: case 19: case 22: case 23: {
      VnVariant v = typed(VN_VT_I4);
      v.value.lVal = int32_t(uint32_t(bits));
      return v;
    }
    case 4: case 5: case 7: {
      // 4, 5 and 7 take the whole payload as a double; 7 is marked as a date.
      VnVariant v = typed(type == 7 ? VN_VT_DATE : VN_VT_R8);
      v.value.dblVal = doubleOf(bits);
      return v;
    }
    case 6: {
      auto second = cell(machine, address + 1);
      if (!second) return std::nullopt;
      VnVariant v = typed(VN_VT_CY);
      // The first cell's low 32 bits form the high half: cells holding 1 and 2 give
      // 0x0000000100000002.
      v.value.ullVal = uint64_t(uint32_t(bits)) << 32 | uint32_t(second->rawBits());
      return v;
    }
    case 8:
      // A cell that holds no text gives the empty text.
      return textVariant(first->textView());
    case 16: {
      VnVariant v = typed(VN_VT_UI1);
      // Only the low byte: 0x1234 gives 0x34.
      v.value.bVal = uint8_t(bits & 0xFF);
      return v;
    }
    default: return std::nullopt;
  }
}

bool convertibleVariant(const VnVariant& v) { return v.vt == VN_VT_CY || cellValue(v).has_value(); }

bool storeVariant(Machine& machine, const VnVariant& v, uint32_t address) {
  if (v.vt == VN_VT_CY) {
    // Both writes run even when the first fails, and the result is true only when both succeed.
    bool high = machine.write(address, Value::ofInt(int32_t(uint32_t(v.value.ullVal >> 32))));
    bool low = machine.write(address + 1, Value::ofInt(int32_t(uint32_t(v.value.ullVal))));
    return high && low;
  }
  auto value = cellValue(v);
  return value && machine.write(address, *value);
}

}  // namespace vantic
