// Where an extension library named by an applet is found.
#pragma once

#include <string>
#include <string_view>

#include "platform/device_files.h"

namespace vantic {

// A bare name is looked up, without regard to case, in the folder of the
// applet (a native path), beside the running program, in the libraries
// installed with it (../lib/vantic), and in the device root's Windows folder; when none has it, the name is returned as it is for
// the system's own search. A name with a path is a device path (or a native
// one when it starts with "/").
std::string locateExtensionLibrary(const DeviceFiles& files, const std::string& appletPath,
                                   std::u16string_view name);

}  // namespace vantic
