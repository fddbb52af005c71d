// The catalog of built-in functions: one row per entry of the runtime's
// built-in table, with the name applets call it by, its declared arguments
// and its result. The runtime binds handlers from it, the compiler takes
// names and argument conversions from it, and the help reference lists it.
// This table is the only list of built-ins.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "vm/builtin_table.h"

namespace vantic::catalog {

enum class Family : uint8_t {
  Console,
  Controls,
  Events,
  Automation,
  Drawing,
  Bitmaps,
  Strings,
  Math,
  Time,
  Database,
  Files,
  Serial,
  Registry,
  System,
  Memory,
  Reserved,
  Empty,
};

// Argument and result letters: 'i' int, 'c' char, 'f' float, 's' string,
// 'a' any value passed as it is; results also 'n' for none.
struct Row {
  int index;
  std::string_view name;       // empty for reserved and empty rows
  std::string_view arguments;  // one letter per declared argument
  char result;
  Family family;
  std::string_view argumentNames;  // "string text, int x", for messages and help

  int declaredCount() const { return int(arguments.size()); }
};

// All rows, in index order (kBuiltinRowCount of them).
std::span<const Row> rows();
// The row that carries a name; none for unknown names.
const Row* findByName(std::string_view name);
std::string_view familyName(Family family);

// Gives every row of the table its declared argument count (handlers stay
// as they are).
void declareRows(BuiltinTable& table);

// Binds a family's handlers to the rows that carry their names. Returns the
// number of bindings whose name the catalog does not know (0 when all bound).
int bindFamily(BuiltinTable& table, std::span<const BuiltinBinding> bindings);

}  // namespace vantic::catalog
