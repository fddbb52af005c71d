// The programs the system built-ins start: another runtime for an applet,
// and the help viewer.
#pragma once

#include <string>
#include <string_view>

#include "platform/process_start.h"

namespace vantic {

class Machine;

// The runtime program for `applet` (a device or native path): vnrun beside
// the running program, else on PATH, with the device root and the host's
// runtime options, then the applet. The request's program is empty when no
// runtime is found.
ProcessRequest runtimeRequest(Machine& machine, std::u16string_view applet);

// The help viewer vnhelp, found the same way, with the device root and the
// address to show ("file:PATH#ANCHOR").
ProcessRequest helpViewerRequest(Machine& machine, std::string address);

// True for a path whose name ends with ".app" in any case.
bool isAppletName(std::u16string_view path);

}  // namespace vantic
