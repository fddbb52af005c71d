/*
 * Tells whether an upper-case class name is one of six fixed standard classes whose controls
 * forward input.
 */
#include "host/control_classes.h"

namespace vantic {

bool ControlClasses::forwardsInput(const QString& upperName) {
  static const char* const kForwarding[] = {"EDIT", "BUTTON", "COMBOBOX", "LISTBOX", "SCROLLBAR", "STATIC"};
  for (const char* name : kForwarding)
    if (upperName == QLatin1String(name)) return true;
  return false;
}

}  // namespace vantic
