/*
 * Cross-checks the bound built-in table against the catalog for the string, math and time
 * families. After bindAllBuiltins, each catalog row of these families must have a handler and the
 * catalog's declared argument count. Each binding these families export must also name a catalog
 * row of the same family, so a binding cannot be listed under the wrong family.
 */
#include <gtest/gtest.h>

#include "builtins/all_builtins.h"
#include "builtins/catalog/catalog.h"
#include "builtins/data/date_time_builtins.h"
#include "builtins/data/math_builtins.h"
#include "builtins/data/strings_builtins.h"

namespace vantic {
namespace {

// Every row of the string, math and time families has a handler, and each
// family binds exactly the names of its own rows.
TEST(DataRowsBound, EveryRowOfTheThreeFamiliesHasAHandler) {
  BuiltinTable table;
  ASSERT_EQ(bindAllBuiltins(table), 0);
  int rows = 0;
  for (const catalog::Row& row : catalog::rows()) {
    if (row.family != catalog::Family::Strings && row.family != catalog::Family::Math &&
        row.family != catalog::Family::Time) {
      continue;
    }
    ++rows;
    EXPECT_NE(table.row(row.index).handler, nullptr) << row.name;
    EXPECT_EQ(table.row(row.index).declaredCount, row.declaredCount()) << row.name;
  }
  // Guards against a catalog with no rows in these families, which would let the loop above pass
  // without checking anything.
  EXPECT_GT(rows, 0);

  const std::pair<std::span<const BuiltinBinding>, catalog::Family> families[] = {
      {stringBuiltins(), catalog::Family::Strings},
      {mathBuiltins(), catalog::Family::Math},
      {timeBuiltins(), catalog::Family::Time},
  };
  for (const auto& [bindings, family] : families) {
    for (const BuiltinBinding& binding : bindings) {
      const catalog::Row* row = catalog::findByName(binding.name);
      // ASSERT stops before the dereference of row on the next line.
      ASSERT_NE(row, nullptr) << binding.name;
      EXPECT_EQ(row->family, family) << binding.name;
    }
  }
}

}  // namespace
}  // namespace vantic
