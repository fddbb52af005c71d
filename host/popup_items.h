// The item text of the pop-up menu messages: label and command pairs
// separated by "^", "|", ",", TAB or LF; a label starting with "---" is a
// separator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantic {

struct PopupItem {
  bool separator = false;
  std::u16string label;
  int32_t command = 0;
};

// The items in order; a trailing label without its command is dropped.
std::vector<PopupItem> parsePopupItems(std::u16string_view text);

// A command token: leading blanks, an optional sign, then "0x" and hex digits
// (the sign is not applied) or decimal digits (the sign applied); parsing
// stops at the first character that does not fit, no digits give 0.
int32_t parseMenuCommand(std::u16string_view token);

}  // namespace vantic
