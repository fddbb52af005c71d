// Objects on the session or system bus as automation objects.
//
// Creating one asks the object for its introspection data; the members of
// the named interface get the numbers 1, 2, ... in the order listed.
// Properties are read and written through org.freedesktop.DBus.Properties,
// methods are called with the arguments converted to the types the member
// declares (bus_values.h). Failures come back as the dispatch codes: an
// unknown member "member not found", wrong arguments "type mismatch", any
// other bus error an exception whose description is the error's name and
// message.
#pragma once

#include "platform/automation/automation_object.h"

namespace vantic {

class DbusObjects : public BusObjects {
 public:
  std::unique_ptr<AutomationObject> open(std::u16string_view address) override;
};

}  // namespace vantic
