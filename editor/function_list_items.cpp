/*
 * Splits the compiler component's function-list text into tokens and pairs them into names and
 * lines. tokens never yields an empty token, so a run of separators counts as one.
 * parseFunctionList then reads the tokens two at a time, converting the second of each pair with
 * lineTokenValue.
 */
#include "editor/function_list_items.h"

#include <QStringList>

namespace vantic::editor {
namespace {

const QString kSeparators = QStringLiteral("^|,\t\n");

QStringList tokens(const QString& text) {
  QStringList list;
  QString current;
  bool inToken = false;
  for (QChar c : text) {
    if (kSeparators.contains(c)) {
      if (inToken) list.append(current);
      current.clear();
      inToken = false;
    } else {
      current.append(c);
      inToken = true;
    }
  }
  if (inToken) list.append(current);
  return list;
}

int hexDigit(QChar c) {
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
  if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
  if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
  return -1;
}

}  // namespace

int lineTokenValue(const QString& token) {
  qsizetype i = 0, n = token.size();
  while (i < n && token[i].isSpace()) ++i;
  bool negative = false;
  // A leading "-" sets negative, but the hexadecimal branch never reads it, so "-0x10" gives 16.
  if (i < n && (token[i] == QLatin1Char('+') || token[i] == QLatin1Char('-'))) negative = token[i++] == QLatin1Char('-');
  uint32_t value = 0;
  if (i + 1 < n && token[i] == QLatin1Char('0') && (token[i + 1] == QLatin1Char('x') || token[i + 1] == QLatin1Char('X'))) {
    for (i += 2; i < n && hexDigit(token[i]) >= 0; ++i) value = value * 16 + uint32_t(hexDigit(token[i]));
    return int(value);
  }
  // Only ASCII digits count, since isDigit also accepts digits of other scripts; "  42abc" gives
  // 42.
  for (; i < n && token[i].isDigit() && token[i].unicode() < 128; ++i) value = value * 10 + uint32_t(token[i].unicode() - '0');
  // The unsigned negation converted back to int gives the negative value: "-12" returns -12.
  return int(negative ? 0u - value : value);
}

std::vector<FunctionListItem> parseFunctionList(const QString& text) {
  QStringList list = tokens(text);
  std::vector<FunctionListItem> items;
  for (qsizetype i = 0; i + 1 < list.size(); i += 2) {
    const QString& name = list[i];
    items.push_back({name, lineTokenValue(list[i + 1]), name.startsWith(QLatin1String("---"))});
  }
  return items;
}

}  // namespace vantic::editor
