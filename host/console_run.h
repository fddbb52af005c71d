// Headless runs of console programs without the window host.
//
// Most headless runs are programs that only compute and write to the
// console. They need nothing of the window system, so they run here on the
// calling thread, with the console's text going straight to standard output,
// and the process never loads the GUI libraries or reads the font
// configuration. Which built-ins a program can call is fixed by its code
// (every LibraryCall names its row), so the choice is made before anything
// runs; a program that may call anything else goes to the window host.
#pragma once

#include <string>

#include "host/startup_options.h"
#include "vm/applet_format.h"

namespace vantic {

class DeviceFiles;

// True when a headless run of this applet needs nothing but the console's
// text output and the rows that compute: no other built-in family, no
// extension library, no input script, screenshot or serial mapping.
bool runsOnConsoleAlone(const AppletImage& image, const StartupOptions& options);

// Runs the applet to its end with the headless host's observable behaviour:
// console text on standard output, runtime messages on standard error, exit
// status 0, or 1 after a runtime error.
int runOnConsole(AppletImage& image, const StartupOptions& options, const DeviceFiles& files,
                 const std::string& nativeAppletPath);

}  // namespace vantic
