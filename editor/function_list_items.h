// The function-list text the compiler component fills: tokens separated by
// any of "^|,\t\n", taken two at a time as a name and a line. A name that
// begins with "---" is a separator.
#pragma once

#include <vector>

#include <QString>

namespace vantic::editor {

struct FunctionListItem {
  QString name;
  int line = 0;
  bool separator = false;
};

// Complete pairs only: a last token without its partner is dropped.
std::vector<FunctionListItem> parseFunctionList(const QString& text);

// A line token as a number: leading white space, an optional sign, then
// "0x"/"0X" and hexadecimal digits (the sign ignored) or decimal digits up
// to the first other character; no digits give 0.
int lineTokenValue(const QString& token);

}  // namespace vantic::editor
