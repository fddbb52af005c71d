// Where an extension library named by an applet is found.
#pragma once

#include <string>
#include <string_view>

#include "platform/device_files.h"

namespace vantic {

// A bare name is looked up in the applet's folder, beside the running
// program, in the device root's Windows folder, then left to the system's
// own search (the name returned as it is). A name with a path is a device
// path (or a native one when it starts with "/").
std::string locateExtensionLibrary(const DeviceFiles& files, const std::string& appletPath,
                                   std::u16string_view name);

}  // namespace vantic
