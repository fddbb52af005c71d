/*
 * Joins the console, event, application, control, list and menu binding lists into one vector,
 * built once on the first call; the returned span then stays valid for the process.
 */
#include "builtins/ui/ui_builtins.h"

#include "builtins/ui/console_builtins.h"
#include "builtins/ui/control_builtins.h"
#include "builtins/ui/event_builtins.h"

namespace vantic {

std::span<const BuiltinBinding> uiBuiltins() {
  static const std::vector<BuiltinBinding> all = [] {
    std::vector<BuiltinBinding> rows;
    for (auto part : {consoleBuiltins(), eventBuiltins(), applicationBuiltins(), controlBuiltins(), listBuiltins(),
                      menuBuiltins()})
      rows.insert(rows.end(), part.begin(), part.end());
    return rows;
  }();
  return all;
}

}  // namespace vantic
