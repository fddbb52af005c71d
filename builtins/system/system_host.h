// What the runtime host tells the system built-ins about the runtime that
// runs them. The built-ins find it with `machine.service<SystemHost>()`;
// without one (a Machine outside the runtime) the companion programs are
// looked for on PATH, a started runtime gets only the device root, and
// sounds are played as asked.
#pragma once

#include <string>
#include <vector>

namespace vantic {

struct SystemHost {
  // The folder of the running program: the runtime (vnrun) and the help
  // viewer (vnhelp) are looked for there first, then on PATH.
  std::string programFolder;
  // Options a runtime started from this one gets before its applet, so that
  // it shares this one's settings (the device root is added to them).
  std::vector<std::string> runtimeOptions;
  // A run without a screen: sounds never hold the program up.
  bool headless = false;
};

}  // namespace vantic
