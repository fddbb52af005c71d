// What the command line and the applet's header decided at start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantic {

struct StartupOptions {
  // The applet path exactly as given (empty: the shell).
  std::string appletPath;
  bool shellMode = true;
  bool menuBarEnabled = true;
  bool fullScreen = false;

  // Options of this host.
  bool headless = false;
  std::string inputScript;  // --input FILE
  std::string deviceRoot;   // --root DIR; empty: the default root
  int32_t screenWidth = 240;
  int32_t screenHeight = 320;
  int32_t bitsPerPixel = 24;  // --depth 16|24|32
  int32_t zoom = 1;           // --zoom N: the screen shown N times larger
  std::string screenshot;     // --screenshot FILE.png: the picture saved at the end
  // --serial NAME=TARGET: ports mapped for this run, TARGET a device path or
  // "pty" for a pseudo-terminal that stands in for the port.
  struct SerialMapping {
    std::string port;
    std::string target;
  };
  std::vector<SerialMapping> serialPorts;
};

enum class CommandAction { Run, Help, Version, Error };

struct CommandLine {
  CommandAction action = CommandAction::Run;
  std::string error;  // for CommandAction::Error
  StartupOptions options;
};

// Reads the arguments after the program name. Options begin with "--"; the
// one other argument is the applet path, taken as it is ("--" ends the
// options, so a path may begin with "--").
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();

// How both runtime programs begin: reads the command line into `options`,
// answers --help and --version, and reports a mistake on standard error.
// Gives the exit status when the program ends here, nothing for a run.
std::optional<int> takeCommandLine(int argc, char** argv, StartupOptions& options);

// Reports a failure to start on standard error, "vnrun: MESSAGE"; gives the
// exit status 1.
int startFailure(const std::string& message);

// The longest applet path accepted, in UTF-16 code units.
inline constexpr size_t kMaxAppletPathUnits = 1023;

}  // namespace vantic
