// vnrun: runs a compiled applet in its window, or shows the applet shell.
//
// This program itself loads no GUI library. A headless run of a program
// that only computes and writes to the console runs right here
// (console_run.h); every other run continues in vnrun-window, the runtime
// with its window system, which takes this process's place (exec) with the
// same arguments.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/applet_probe.h"
#include "host/console_run.h"
#include "host/startup_options.h"
#include "platform/device_files.h"
#include "platform/help_file.h"
#include "platform/install_layout.h"
#include "vm/applet_format.h"

namespace {

using namespace vantic;

std::string ownProgram() {
  std::vector<char> self(4096);
  ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  return length > 0 ? std::string(self.data(), size_t(length)) : std::string();
}

// The window runtime beside this program takes over the process. Its first
// argument is this program's path: the runtime looks for its older sibling
// and refuses to carry its name by the program that the user started.
int continueInWindowRuntime(char** argv) {
  std::string self = ownProgram();
  std::string program = self.substr(0, self.rfind('/') + 1) + "vnrun-window";
  if (!self.empty()) argv[0] = self.data();
  ::execv(program.c_str(), argv);
  return startFailure("cannot start " + program + ": " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  StartupOptions options;
  if (std::optional<int> status = takeCommandLine(argc, argv, options)) return *status;
  if (options.headless && !options.appletPath.empty()) {
    DeviceFiles files(options.deviceRoot);
    if (!files.ready()) return startFailure("cannot create the device root " + files.root());
    // The device gets the help file that came with this runtime.
    placeHelpFile(files, runningProgramFolder());
    std::string nativeApplet = appletFileOfPath(options.appletPath, files);
    AppletImage image;
    if (readAppletFile(nativeApplet, image) == AppletReadStatus::Ok && runsOnConsoleAlone(image, options)) {
      // As the window runtime does: code loaded here and programs started
      // from here use the same device root.
      ::setenv("VANTIC_ROOT", files.root().c_str(), 1);
      return runOnConsole(image, options, files, nativeApplet);
    }
  }
  return continueInWindowRuntime(argv);
}
