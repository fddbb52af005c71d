/*
 * Turns the process arguments into a CommandLine: an action plus StartupOptions. parseCommandLine
 * walks the arguments once. Options are read until a lone "--", and an option's value is taken
 * from the following argument. The first bad argument ends the walk with a failure that carries
 * only the Error action and a message. takeCommandLine prints help, the version or the error and
 * returns the exit status, or returns nullopt with the options filled in so the run can go on.
 */
#include "host/startup_options.h"

#include <charconv>
#include <cstdio>

#include "vm/ref_string.h"

namespace vantic {
namespace {

bool parseScreen(const std::string& text, int32_t& width, int32_t& height) {
  // The first "x" or "X" splits the text, so "320x240" gives width 320 and height 240.
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto w = std::from_chars(begin, begin + x, width);
  auto h = std::from_chars(begin + x + 1, end, height);
  // Both halves must be wholly numeric: "240x320px" and "x320" fail. Values may be stored before a
  // rejection, but the caller then fails anyway.
  if (w.ec != std::errc() || w.ptr != begin + x || h.ec != std::errc() || h.ptr != end) return false;
  // Bounds are inclusive, so 64 and 4096 are accepted.
  return width >= 64 && height >= 64 && width <= 4096 && height <= 4096;
}

bool parseNumber(const std::string& text, int32_t& out) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be the number: "16" passes, while "16 " and "" fail.
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// "COMn:=TARGET" (or "COMn=TARGET"), n from 1, TARGET not empty.
bool parseSerial(const std::string& text, StartupOptions::SerialMapping& mapping) {
  size_t equals = text.find('=');
  // An empty target such as "COM1:=" is refused.
  if (equals == std::string::npos || equals + 1 == text.size()) return false;
  std::string port = text.substr(0, equals);
  // Only upper- or lower-case "COM" is accepted, so "Com1" fails, and "COM" alone is too short.
  if (port.size() < 4 || (port.compare(0, 3, "COM") != 0 && port.compare(0, 3, "com") != 0)) return false;
  // A trailing colon is left out of the digits: "COM12:" gives "12". "COM:" gives no digits and
  // fails.
  std::string digits = port.substr(3, port.back() == ':' ? port.size() - 4 : std::string::npos);
  // One or two digits, not zero: "COM0" and "COM100" fail, and "COM05" passes as port 5.
  if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(digits) == 0) {
    return false;
  }
  // The port keeps the case and colon it was typed with. Runtime::mapSerialPorts adds the colon
  // when it is missing.
  mapping = {port, text.substr(equals + 1)};
  return true;
}

// The failure carries default options, which the Error action makes the caller ignore.
CommandLine failure(std::string message) {
  CommandLine c;
  c.action = CommandAction::Error;
  c.error = std::move(message);
  return c;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine c;
  StartupOptions& o = c.options;
  bool havePath = false;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Taking a value advances i, so the value is never read as the applet path. A missing value
    // gives false.
    auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) return false;
      out = arguments[++i];
      return true;
    };
    // After "--", an argument starting with "--" becomes the path. A single "-" argument is always
    // a path.
    if (!optionsEnded && a.rfind("--", 0) == 0) {
      std::string text;
      if (a == "--") {
        optionsEnded = true;
      } else if (a == "--help") {
        // Help and Version do not end the walk: a later bad option still fails, and the last of
        // the two given wins.
        c.action = CommandAction::Help;
      } else if (a == "--version") {
        c.action = CommandAction::Version;
      } else if (a == "--headless") {
        o.headless = true;
      } else if (a == "--input") {
        // An empty input file name is accepted here, unlike --root and --screenshot.
        if (!value(o.inputScript)) return failure("--input needs a file");
      } else if (a == "--root") {
        if (!value(o.deviceRoot) || o.deviceRoot.empty()) return failure("--root needs a folder");
      } else if (a == "--screen") {
        if (!value(text) || !parseScreen(text, o.screenWidth, o.screenHeight))
          return failure("--screen needs WIDTHxHEIGHT, each from 64 to 4096");
      } else if (a == "--depth") {
        if (!value(text) || !parseNumber(text, o.bitsPerPixel) ||
            (o.bitsPerPixel != 16 && o.bitsPerPixel != 24 && o.bitsPerPixel != 32))
          return failure("--depth needs 16, 24 or 32");
      } else if (a == "--zoom") {
        if (!value(text) || !parseNumber(text, o.zoom) || o.zoom < 1 || o.zoom > 8)
          return failure("--zoom needs a whole number from 1 to 8");
      } else if (a == "--screenshot") {
        if (!value(o.screenshot) || o.screenshot.empty()) return failure("--screenshot needs a file");
      } else if (a == "--serial") {
        StartupOptions::SerialMapping mapping;
        if (!value(text) || !parseSerial(text, mapping))
          return failure("--serial needs COMn:=DEVICE or COMn:=pty (n from 1 to 99)");
        // Each --serial appends, so two mappings for the same port are both kept.
        o.serialPorts.push_back(mapping);
      } else {
        return failure("unknown option " + a);
      }
      continue;
    }
    if (havePath) return failure("only one applet path may be given");
    o.appletPath = a;
    havePath = true;
  }
  // The length is counted in UTF-16 units and checked only for a run, so --help still works with a
  // long path.
  if (c.action == CommandAction::Run && utf16FromUtf8(o.appletPath).size() > kMaxAppletPathUnits)
    return failure("the applet path is longer than 1023 characters");
  return c;
}

std::string usageText() {
  return "Usage: vnrun [--headless] [--input FILE] [--screen WxH] [--depth N] [--zoom N]\n"
         "             [--screenshot FILE.png] [--serial COMn:=DEVICE|pty]\n"
         "             [--root DIR] [APPLET]\n"
         "Runs a compiled applet (.app) in its window, or shows the applet shell when\n"
         "no runnable applet is given.\n"
         "\n"
         "  --headless     run without a display: the console goes to standard output,\n"
         "                 dialogs are answered from VANTIC_ANSWERS (comma-separated:\n"
         "                 ok, cancel, yes, no, or a text) and described on standard\n"
         "                 error; exit status 0, 1 after a load or runtime error, 2 when\n"
         "                 the applet does not end after it was closed\n"
         "  --input FILE   input script, one event a line: tap X Y, down X Y, up X Y,\n"
         "                 move X Y, key VK, char C, menu ID, wait MS, close\n"
         "  --screen WxH   size of the device screen (default 240x320)\n"
         "  --depth N      bits per pixel of the device screen: 16, 24 (default) or 32\n"
         "  --zoom N       show the device screen N times larger (1 to 8); applets\n"
         "                 still see and capture its own size\n"
         "  --screenshot FILE.png\n"
         "                 save the picture of the window as it is when the run ends\n"
         "  --serial COMn:=DEVICE\n"
         "                 port COMn: is DEVICE (such as /dev/ttyUSB0) in this run;\n"
         "                 COMn:=pty makes a pseudo-terminal stand in for the port\n"
         "                 and prints the path a device program opens to play the\n"
         "                 device; may be given for several ports\n"
         "  --root DIR     the device root (default $VANTIC_ROOT, else\n"
         "                 ~/.local/share/vantic/device)\n"
         "  --help         show this text\n"
         "  --version      show the version\n";
}

std::optional<int> takeCommandLine(int argc, char** argv, StartupOptions& options) {
  // argv[0], the program name, is not parsed.
  CommandLine command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case CommandAction::Help: std::fputs(usageText().c_str(), stdout); return 0;
    case CommandAction::Version: std::printf("vnrun %s\n", VANTIC_VERSION); return 0;
    // The message gets a hint line, and startFailure returns status 1.
    case CommandAction::Error: return startFailure(command.error + "\nTry 'vnrun --help'.");
    case CommandAction::Run: break;
  }
  options = std::move(command.options);
  return std::nullopt;
}

int startFailure(const std::string& message) {
  std::fprintf(stderr, "vnrun: %s\n", message.c_str());
  return 1;
}

}  // namespace vantic
