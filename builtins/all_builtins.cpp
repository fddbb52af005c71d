/*
 * Declares every catalog row in the runtime's table, then binds the handlers of each built-in
 * family to those rows by name, adding up the handlers whose names the catalog does not know. The
 * graphics family is bound only in builds with graphics.
 */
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

int bindAllBuiltins(BuiltinTable& table) {
  // Rows go in first, so rows that no family binds, such as the drawing rows in a build without
  // graphics, still carry their declared counts.
  catalog::declareRows(table);
  int unknown = 0;
  unknown += catalog::bindFamily(table, memoryBuiltins());
  unknown += catalog::bindFamily(table, stringBuiltins());
  unknown += catalog::bindFamily(table, mathBuiltins());
  unknown += catalog::bindFamily(table, timeBuiltins());
  unknown += catalog::bindFamily(table, databaseBuiltins());
  unknown += catalog::bindFamily(table, fileBuiltins());
  unknown += catalog::bindFamily(table, registryBuiltins());
  unknown += catalog::bindFamily(table, serialBuiltins());
  unknown += catalog::bindFamily(table, uiBuiltins());
  unknown += catalog::bindFamily(table, exitHandlerBuiltins());
  unknown += catalog::bindFamily(table, shellBuiltins());
  unknown += catalog::bindFamily(table, schedulingBuiltins());
  unknown += catalog::bindFamily(table, soundBuiltins());
  unknown += catalog::bindFamily(table, machineInfoBuiltins());
  unknown += catalog::bindFamily(table, automationBuiltins());
#ifdef VANTIC_HAVE_GRAPHICS
  // The drawing rows need Qt; a build without it leaves them unbound.
  unknown += catalog::bindFamily(table, graphicsBuiltins());
#endif
  // Any nonzero total means a family names a row that the catalog lacks.
  return unknown;
}

}  // namespace vantic
