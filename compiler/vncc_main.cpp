// vncc: the compiler on the command line.
//
//   vncc [-o OUT] SOURCE      build SOURCE into an applet (default: SOURCE
//                             with its extension replaced by .app)
//   vncc --disassemble APPLET list an applet's code and data
//   vncc --help | --version
//
// Errors print as FILE:LINE: message on standard error, with status 1.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/disassembler.h"
#include "vantic/compiler.h"
#include "vm/applet_format.h"
#include "vm/ref_string.h"

namespace {

constexpr const char* kUsage =
    "usage: vncc [-o OUT] SOURCE\n"
    "       vncc --disassemble APPLET\n"
    "       vncc --help | --version\n"
    "\n"
    "Builds a Vantic source file (.vn) into an applet (.app). Without -o, the\n"
    "applet is written beside the source: the text before the last '.' of the\n"
    "source path, then \".app\".\n";

// The applet path rule the editor also follows: the text before the last
// '.' of the source path (which may lie in a directory name), then ".app";
// ".app" appended when there is no '.'.
std::string outputPathFor(const std::string& source) {
  size_t dot = source.rfind('.');
  if (dot == std::string::npos) return source + ".app";
  return source.substr(0, dot) + ".app";
}

std::string fromUnits(const char16_t* units) { return vantic::utf8FromUtf16(std::u16string_view(units)); }

void printWarning(void*, const char16_t* file, int32_t line, int32_t, const char16_t* text) {
  std::fprintf(stderr, "%s:%d: warning: %s\n", fromUnits(file).c_str(), line, fromUnits(text).c_str());
}

int build(const std::string& source, const std::string& output) {
  VncMessageTarget target{};
  target.warning = printWarning;
  VncMessageWnd(&target);
  std::u16string src = vantic::utf16FromUtf8(source), out = vantic::utf16FromUtf8(output);
  int32_t ok = VncBuildApplet(src.c_str(), out.c_str(), u"main");
  VncMessageWnd(nullptr);
  if (ok & 0xFF) return 0;
  char16_t file[VNC_BUFFER_UNITS] = {};
  char16_t message[VNC_BUFFER_UNITS] = {};
  VncGetErrorFile(file);
  VncGetErrorMsg(message);
  std::string text = fromUnits(message);
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  std::fprintf(stderr, "%s:%d: %s\n", fromUnits(file).c_str(), VncGetErrorLine(), text.c_str());
  return 1;
}

int disassembleFile(const std::string& path) {
  vantic::AppletImage image;
  vantic::AppletReadStatus status = vantic::readAppletFile(path, image);
  if (status != vantic::AppletReadStatus::Ok) {
    std::fprintf(stderr, "vncc: %s: %s\n", path.c_str(),
                 status == vantic::AppletReadStatus::Unreadable ? "cannot read the applet" : "not a valid applet");
    return 1;
  }
  std::fputs(vantic::compiler::disassemble(image).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("vncc (Vantic Compiler) %.1f\n", double(VncGetVersion()));
    return 0;
  }
  if (args.size() == 2 && args[0] == "--disassemble") return disassembleFile(args[1]);
  std::string output, source;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size() && output.empty()) {
      output = args[++i];
    } else if (source.empty() && !args[i].empty() && (args[i][0] != '-' || args[i] == "-")) {
      source = args[i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (source.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (output.empty()) output = outputPathFor(source);
  return build(source, output);
}
