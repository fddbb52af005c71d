/*
 * Splits pop-up item text into tokens on runs of delimiters, then reads the tokens in pairs as
 * label and command. The command token goes through parseMenuCommand.
 */
#include "host/popup_items.h"

namespace vantic {
namespace {

bool isDelimiter(char16_t c) { return c == u'^' || c == u'|' || c == u',' || c == u'\t' || c == u'\n'; }

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

int32_t parseMenuCommand(std::u16string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == u' ' || (t[i] >= u'\t' && t[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
  uint32_t value = 0;
  // Both characters of "0x" must be present. In hex the sign already read is ignored.
  if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
    for (i += 2; i < t.size() && hexDigit(t[i]) >= 0; ++i) value = value * 16 + uint32_t(hexDigit(t[i]));
    return int32_t(value);
  }
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) value = value * 10 + uint32_t(t[i] - u'0');
  // A negative value is made by unsigned wrap-around: "-5" gives 0u-5 = 4294967291, which converts
  // to -5.
  return int32_t(negative ? 0u - value : value);
}

std::vector<PopupItem> parsePopupItems(std::u16string_view text) {
  std::vector<std::u16string_view> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isDelimiter(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !isDelimiter(text[i])) ++i;
    // Runs of delimiters give no empty tokens, so "A^^1" yields two tokens.
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  std::vector<PopupItem> items;
  // An odd last token has no partner and is dropped.
  for (size_t p = 0; p + 1 < tokens.size(); p += 2) {
    PopupItem item;
    // A separator still consumes its command token, and its label and command stay at their
    // defaults.
    if (tokens[p].substr(0, 3) == u"---") {
      item.separator = true;
    } else {
      item.label = std::u16string(tokens[p]);
      item.command = parseMenuCommand(tokens[p + 1]);
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace vantic
