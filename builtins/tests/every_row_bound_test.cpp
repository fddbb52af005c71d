// Every documented row of the catalog has exactly one handler, and each
// family's binding list binds only rows of the families it owns. One table
// over all binding lists, so a row that two lists bind, a name bound into
// the wrong family and a row nobody binds all fail here.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "builtins/all_builtins.h"
#include "builtins/automation/automation_builtins.h"
#include "builtins/catalog/catalog.h"
#include "builtins/data/database_builtins.h"
#include "builtins/data/date_time_builtins.h"
#include "builtins/data/math_builtins.h"
#include "builtins/data/strings_builtins.h"
#ifdef VANTIC_HAVE_GRAPHICS
#include "builtins/graphics/graphics_builtins.h"
#endif
#include "builtins/system/exit_handler.h"
#include "builtins/system/files.h"
#include "builtins/system/registry_builtins.h"
#include "builtins/system/serial_builtins.h"
#include "builtins/system/system_builtins.h"
#include "builtins/ui/ui_builtins.h"
#include "vm/memory_builtins.h"

namespace vantic {
namespace {

using catalog::Family;

// One entry per binding function; `families` is the set the first test checks each bound name's
// row against. A list may own several families (ui owns three), and one family may be owned by
// several lists (System by five, Events by two).
struct BindingList {
  const char* name;
  std::span<const BuiltinBinding> bindings;
  std::set<Family> families;  // the catalog families its names may belong to
};

// Builds the table anew on each call. The graphics list is added only when graphics are built in;
// otherwise its families are excused by builtHere instead.
std::vector<BindingList> bindingLists() {
  std::vector<BindingList> lists = {
      {"memory", memoryBuiltins(), {Family::Memory}},
      {"strings", stringBuiltins(), {Family::Strings}},
      {"math", mathBuiltins(), {Family::Math}},
      {"time", timeBuiltins(), {Family::Time}},
      {"database", databaseBuiltins(), {Family::Database}},
      {"files", fileBuiltins(), {Family::Files}},
      {"registry", registryBuiltins(), {Family::Registry}},
      {"serial", serialBuiltins(), {Family::Serial}},
      {"ui", uiBuiltins(), {Family::Console, Family::Events, Family::Controls}},
      {"exit handler", exitHandlerBuiltins(), {Family::System, Family::Events}},
      {"shell", shellBuiltins(), {Family::System}},
      {"scheduling", schedulingBuiltins(), {Family::System}},
      {"sound", soundBuiltins(), {Family::System}},
      {"machine info", machineInfoBuiltins(), {Family::System}},
      {"automation", automationBuiltins(), {Family::Automation}},
  };
#ifdef VANTIC_HAVE_GRAPHICS
  lists.push_back({"graphics", graphicsBuiltins(), {Family::Drawing, Family::Bitmaps}});
#endif
  return lists;
}

// Rows of the Reserved and Empty families count as undocumented: the runtime test requires them to
// have no handler at all.
bool documented(const catalog::Row& row) { return row.family != Family::Reserved && row.family != Family::Empty; }

// Without graphics, rows of Drawing and Bitmaps may lack handlers; with graphics every family must
// be bound, and the cast only silences the unused parameter.
bool builtHere(Family family) {
#ifdef VANTIC_HAVE_GRAPHICS
  (void)family;
  return true;
#else
  return family != Family::Drawing && family != Family::Bitmaps;
#endif
}

TEST(EveryRowBound, EachNameIsBoundOnceIntoItsOwnFamily) {
  // Maps each bound name to the first list that bound it, so a second binding is caught whether it
  // comes from another list or from the same one.
  std::map<std::string, std::string> boundBy;
  for (const BindingList& list : bindingLists()) {
    for (const BuiltinBinding& binding : list.bindings) {
      // ASSERT, not EXPECT: the row is dereferenced on the next lines, so an unknown name must end
      // the test here.
      const catalog::Row* row = catalog::findByName(binding.name);
      ASSERT_NE(row, nullptr) << list.name << " binds " << binding.name << ", which the catalog does not know";
      EXPECT_TRUE(list.families.count(row->family))
          << list.name << " binds " << binding.name << " of the family " << catalog::familyName(row->family);
      EXPECT_NE(binding.handler, nullptr) << binding.name;
      // emplace never overwrites: `fresh` is false when the name was already there, and
      // `it->second` then names the earlier list.
      auto [it, fresh] = boundBy.emplace(std::string(binding.name), list.name);
      EXPECT_TRUE(fresh) << binding.name << " is bound by both " << it->second << " and " << list.name;
    }
  }
}

TEST(EveryRowBound, TheRuntimeTableHasAHandlerForEveryDocumentedRow) {
  BuiltinTable table;
  // The per-row checks run only once binding everything reports 0.
  ASSERT_EQ(bindAllBuiltins(table), 0);
  for (const catalog::Row& row : catalog::rows()) {
    // The declared count must match for every row, including reserved and empty ones and rows of
    // families not built here.
    EXPECT_EQ(table.row(row.index).declaredCount, row.declaredCount()) << row.index;
    if (!documented(row)) {
      EXPECT_EQ(table.row(row.index).handler, nullptr) << "reserved or empty row " << row.index << " has a handler";
    } else if (builtHere(row.family)) {
      EXPECT_NE(table.row(row.index).handler, nullptr) << row.name << " has no handler";
    }
  }
}

}  // namespace
}  // namespace vantic
