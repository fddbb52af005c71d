// In-process servers: shared libraries registered under
// HKEY_CLASSES_ROOT\CLSID\{GUID}\InprocServer32 that hand out objects
// through DllGetClassObject.
#pragma once

#include <memory>

#include "platform/automation/automation_object.h"

namespace vantic {

class DeviceFiles;
class Registry;

// Creates an instance of the class: finds its library in the registry,
// loads it, asks its class object for an instance (IUnknown), asks that for
// the dispatch interface and releases the IUnknown. Null when any step
// fails. A loaded server library stays loaded until the process ends, since
// objects it made may be alive anywhere in the process.
std::unique_ptr<AutomationObject> createInprocObject(Registry& registry, const DeviceFiles& files,
                                                     const VnGuid& clsid);

// Wraps a dispatch interface, taking over the reference the caller holds.
std::unique_ptr<AutomationObject> adoptDispatch(VnDispatch* dispatch);

}  // namespace vantic
