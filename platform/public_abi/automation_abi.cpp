// Strings, variants and class identifiers of the automation interface.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "vantic/automation.h"

namespace {

// A string is one block: the byte length, the units, a zero unit.
constexpr size_t kPrefixBytes = sizeof(uint32_t);

// Every handed-out string points just past its 4-byte length prefix, so stepping back by the
// prefix size gives the start of the malloc block.
uint32_t* prefixOf(VnString string) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(string) - kPrefixBytes);
}

int hexDigit(VnChar c) {
  // Both cases are accepted, so upper- and lower-case identifier texts parse to the same value.
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads `digits` hexadecimal digits at text[at]; false when one is not.
bool readHex(const VnChar* text, uint32_t at, int digits, uint64_t& value) {
  // Digits are shifted in from the right, so "0C7E" gives 0x0C7E.
  value = 0;
  for (int i = 0; i < digits; ++i) {
    int d = hexDigit(text[at + uint32_t(i)]);
    if (d < 0) return false;
    value = value << 4 | uint64_t(d);
  }
  return true;
}

}  // namespace

extern "C" {

VnString vn_string_alloc(const VnChar* text, uint32_t length) {
  // The limit keeps prefix, units and terminator within uint32_t: at most 2147483644 units, which
  // is 4294967288 bytes plus 6.
  if (length > (UINT32_MAX - kPrefixBytes - 2) / 2) return nullptr;
  size_t bytes = size_t(length) * 2;
  char* block = static_cast<char*>(std::malloc(kPrefixBytes + bytes + 2));
  if (!block) return nullptr;
  // The prefix holds bytes, not units: 3 units store 6, in a 12-byte block.
  uint32_t prefix = uint32_t(bytes);
  std::memcpy(block, &prefix, kPrefixBytes);
  auto* units = reinterpret_cast<VnChar*>(block + kPrefixBytes);
  // With null text the units are zeroed, giving a string of `length` zero units.
  if (text)
    std::memcpy(units, text, bytes);
  else
    std::memset(units, 0, bytes);
  // This terminator is not counted in the prefix, so embedded zeros are kept inside the length.
  units[length] = 0;
  return units;
}

void vn_string_free(VnString string) {
  if (string) std::free(prefixOf(string));
}

// A null string has length 0, the same as an empty one.
uint32_t vn_string_length(VnString string) { return string ? *prefixOf(string) / 2 : 0; }

void vn_variant_init(VnVariant* variant) { std::memset(variant, 0, sizeof *variant); }

// The variant must hold a valid value, since its string or interface is released according to vt.
VnResult vn_variant_clear(VnVariant* variant) {
  if (!variant) return VN_E_POINTER;
  switch (variant->vt) {
    case VN_VT_BSTR: vn_string_free(variant->value.bstrVal); break;
    case VN_VT_DISPATCH:
    case VN_VT_UNKNOWN:
      if (auto* object = static_cast<VnUnknown*>(variant->value.pointer)) object->table->Release(object);
      break;
    default: break;
  }
  // All bytes are zeroed after the release, leaving the variant empty, as the tests check.
  vn_variant_init(variant);
  return VN_OK;
}

VnResult vn_variant_copy(VnVariant* target, const VnVariant* source) {
  if (!target || !source) return VN_E_POINTER;
  // Clearing the target first would free the string the source still points to.
  if (target == source) return VN_OK;
  vn_variant_clear(target);
  // A bitwise copy suffices for plain values; only a string or an interface needs its own copy or
  // reference.
  VnVariant copy = *source;
  if (source->vt == VN_VT_BSTR && source->value.bstrVal) {
    copy.value.bstrVal = vn_string_alloc(source->value.bstrVal, vn_string_length(source->value.bstrVal));
    // The target is already cleared here, so on this error it is left empty.
    if (!copy.value.bstrVal) return VN_E_OUTOFMEMORY;
  } else if ((source->vt == VN_VT_DISPATCH || source->vt == VN_VT_UNKNOWN) && source->value.pointer) {
    auto* object = static_cast<VnUnknown*>(source->value.pointer);
    object->table->AddRef(object);
  }
  *target = copy;
  return VN_OK;
}

VnResult vn_guid_from_text(const VnChar* text, uint32_t length, VnGuid* guid) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  if (!text || !guid || length != 38 || text[0] != u'{' || text[37] != u'}') return VN_CO_E_CLASSSTRING;
  // Positions 9, 14, 19 and 24 are the four dashes of the 38-unit form checked above.
  for (uint32_t dash : {9u, 14u, 19u, 24u})
    if (text[dash] != u'-') return VN_CO_E_CLASSSTRING;
  uint64_t v = 0;
  VnGuid g{};
  // The guid is written only after every group parses, so on a refusal the caller's value is
  // untouched.
  if (!readHex(text, 1, 8, v)) return VN_CO_E_CLASSSTRING;
  g.data1 = uint32_t(v);
  if (!readHex(text, 10, 4, v)) return VN_CO_E_CLASSSTRING;
  g.data2 = uint16_t(v);
  if (!readHex(text, 15, 4, v)) return VN_CO_E_CLASSSTRING;
  g.data3 = uint16_t(v);
  // The start of each of the last eight bytes, skipping the dash at 24: 20 and 22 are the fourth
  // group, and 25 to 35 step by two through the last twelve digits.
  static constexpr uint32_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!readHex(text, kByteAt[i], 2, v)) return VN_CO_E_CLASSSTRING;
    g.data4[i] = uint8_t(v);
  }
  *guid = g;
  return VN_OK;
}

// It writes 38 units and a zero, so `text` must hold 39 units.
void vn_guid_to_text(const VnGuid* guid, VnChar text[39]) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  uint32_t at = 0;
  auto put = [&](uint64_t value, int digits) {
    // The most significant nibble comes first, always in upper case: 0x0C7E gives "0C7E".
    for (int i = digits - 1; i >= 0; --i) text[at++] = VnChar(kDigits[(value >> (4 * i)) & 0xF]);
  };
  text[at++] = u'{';
  put(guid->data1, 8);
  text[at++] = u'-';
  put(guid->data2, 4);
  text[at++] = u'-';
  put(guid->data3, 4);
  text[at++] = u'-';
  put(guid->data4[0], 2);
  put(guid->data4[1], 2);
  text[at++] = u'-';
  for (int i = 2; i < 8; ++i) put(guid->data4[i], 2);
  text[at++] = u'}';
  text[at] = 0;
}

int vn_guid_equal(const VnGuid* a, const VnGuid* b) { return std::memcmp(a, b, sizeof(VnGuid)) == 0; }

}  // extern "C"
