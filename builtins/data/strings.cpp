// Every row reads its arguments' payloads and always sets its result; input
// out of range gives the empty string, the character 0 or -1, never an error.
//
// Rows that return part of a string copy exactly those characters into a
// representation of their own. Rows that change a whole string take a
// private copy of the argument's representation (the caller's variable shares
// it), change that copy and let the result share it.
#include "builtins/data/strings_builtins.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "builtins/data/strings_unicode.h"
#include "vm/machine.h"

namespace vantic {
namespace {

void setSubstring(Value& result, std::u16string_view text, size_t start, size_t count) {
  RefString part;
  part.assign(text.substr(start, count));
  result.setString(part);
}

void setEmpty(Value& result) { result.setString(RefString()); }

// Applies `change` to every unit of a private copy of the argument's text.
template <class Change>
void setChangedCopy(Value& result, const Value& argument, Change change) {
  RefString text = argument.asString();
  char16_t* units = text.makePrivate();
  if (units) change(units, size_t(text.length()));
  result.setString(text);
}

void strLength(Machine&, Value& result, int, Value* args) {
  result.setInt(int32_t(args[0].textView().size()));
}

void strUpper(Machine&, Value& result, int, Value* args) {
  setChangedCopy(result, args[0], [](char16_t* units, size_t length) {
    std::transform(units, units + length, units, upperCaseUnit);
  });
}

void strLower(Machine&, Value& result, int, Value* args) {
  setChangedCopy(result, args[0], [](char16_t* units, size_t length) {
    std::transform(units, units + length, units, lowerCaseUnit);
  });
}

void strReverse(Machine&, Value& result, int, Value* args) {
  setChangedCopy(result, args[0], [](char16_t* units, size_t length) { std::reverse(units, units + length); });
}

void strLeft(Machine&, Value& result, int, Value* args) {
  std::u16string_view text = args[0].textView();
  int32_t n = args[1].asInt();
  if (n <= 0) return setEmpty(result);
  setSubstring(result, text, 0, std::min(size_t(n), text.size()));
}

void strRight(Machine&, Value& result, int, Value* args) {
  std::u16string_view text = args[0].textView();
  int32_t n = args[1].asInt();
  if (n <= 0) return setEmpty(result);
  size_t count = std::min(size_t(n), text.size());
  setSubstring(result, text, text.size() - count, count);
}

void strMid(Machine&, Value& result, int, Value* args) {
  std::u16string_view text = args[0].textView();
  const int64_t length = int64_t(text.size());
  const int64_t start = args[1].asInt();
  int64_t count = args[2].asInt();
  if (start + count > length) count = length - start;
  if (count < 0 || start < 0 || start >= length) return setEmpty(result);
  setSubstring(result, text, size_t(start), size_t(count));
}

// The units of a text up to its first 0 (a set or a text as the wide-string
// functions see it).
std::u16string_view untilTerminator(std::u16string_view text) {
  return text.substr(0, std::min(text.find(u'\0'), text.size()));
}

void strSpan(Machine&, Value& result, int, Value* args) {
  std::u16string_view text = untilTerminator(args[0].textView());
  std::u16string_view set = untilTerminator(args[1].textView());
  size_t span = text.find_first_not_of(set);
  if (span == std::u16string_view::npos) span = text.size();
  result.setInt(int32_t(span));
}

// Compares at most `limit` units the way wcsncmp does: units as unsigned
// numbers, stopping at the first difference or where both texts end.
int32_t compareBounded(std::u16string_view a, std::u16string_view b, uint32_t limit) {
  for (uint64_t i = 0; i < limit; ++i) {
    char16_t ca = i < a.size() ? a[i] : u'\0';
    char16_t cb = i < b.size() ? b[i] : u'\0';
    if (ca != cb) return int32_t(ca) - int32_t(cb);
    if (ca == u'\0') return 0;
  }
  return 0;
}

void strNCompare(Machine&, Value& result, int, Value* args) {
  result.setInt(compareBounded(args[0].textView(), args[1].textView(), uint32_t(args[2].asInt())));
}

void strCharAt(Machine&, Value& result, int, Value* args) {
  std::u16string_view text = args[0].textView();
  uint32_t i = uint32_t(args[1].asInt());
  result.setChar(i < text.size() ? text[i] : u'\0');
}

void strSetChar(Machine&, Value& result, int, Value* args) {
  uint32_t i = uint32_t(args[1].asInt());
  if (i >= args[0].textView().size()) return setEmpty(result);
  char16_t c = args[2].asChar();
  setChangedCopy(result, args[0], [i, c](char16_t* units, size_t) { units[i] = c; });
}

void strFindChar(Machine&, Value& result, int, Value* args) {
  size_t at = args[0].textView().find(args[1].asChar());
  result.setInt(at == std::u16string_view::npos ? -1 : int32_t(at));
}

void strFindLastChar(Machine&, Value& result, int, Value* args) {
  size_t at = args[0].textView().rfind(args[1].asChar());
  result.setInt(at == std::u16string_view::npos ? -1 : int32_t(at));
}

template <int32_t Mask>
void charTest(Machine&, Value& result, int, Value* args) {
  result.setInt(charClassBits(args[0].asChar()) & Mask);
}

constexpr BuiltinBinding kBindings[] = {
    {"str_length", strLength},
    {"str_upper", strUpper},
    {"str_lower", strLower},
    {"str_left", strLeft},
    {"str_right", strRight},
    {"str_mid", strMid},
    {"str_reverse", strReverse},
    {"str_span", strSpan},
    {"str_ncompare", strNCompare},
    {"str_char_at", strCharAt},
    {"str_set_char", strSetChar},
    {"str_find_char", strFindChar},
    {"str_find_last_char", strFindLastChar},
    {"str_is_alpha", charTest<kClassLetter | kClassUpper | kClassLower>},
    {"str_is_alnum", charTest<kClassLetter | kClassUpper | kClassLower | kClassDigit>},
    {"str_is_upper", charTest<kClassUpper>},
    {"str_is_lower", charTest<kClassLower>},
};

}  // namespace

std::span<const BuiltinBinding> stringBuiltins() { return kBindings; }

}  // namespace vantic
