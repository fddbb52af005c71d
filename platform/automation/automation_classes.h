// What a class text names, and the object made from it.
//
// A class text is one of
//   - a class identifier "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": an
//     in-process server registered under HKEY_CLASSES_ROOT\CLSID;
//   - a bus address "dbus:session:SERVICE/OBJECT/PATH#INTERFACE" (or
//     "dbus:system:..."): an object on the message bus;
//   - a programmatic identifier ("Vantic.Calculator"): the key
//     HKEY_CLASSES_ROOT\<ProgID> whose sub-key "CLSID" names the class
//     identifier, or whose sub-key "DBus" names a bus address, each as its
//     default value.
#pragma once

#include <memory>
#include <string_view>

#include "platform/automation/automation_object.h"

namespace vantic {

class DeviceFiles;
class Registry;

// True for a text that starts with "dbus:" (any case).
bool isBusAddress(std::u16string_view text);

// Creates the object; null when the text names nothing that can be created
// (`bus` may be null: then bus objects cannot be reached).
std::unique_ptr<AutomationObject> createAutomationObject(Registry& registry, const DeviceFiles& files,
                                                         BusObjects* bus, std::u16string_view classText);

}  // namespace vantic
