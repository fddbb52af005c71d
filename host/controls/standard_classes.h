// Registers the window classes that applets can create: the six standard
// classes ("EDIT", "BUTTON", "COMBOBOX", "LISTBOX", "SCROLLBAR", "STATIC")
// and the list view, progress bar, trackbar and up-down classes.
#pragma once

#include "host/control_classes.h"

namespace vantic {

void registerStandardControls(ControlClasses& classes);

}  // namespace vantic
