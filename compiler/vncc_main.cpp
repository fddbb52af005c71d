// vncc: the compiler on the command line.
//
//   vncc [--strip] [-o OUT] SOURCE
//                             build SOURCE into an applet (default: SOURCE
//                             with its extension replaced by .app);
//                             --strip leaves the line table out
//   vncc --disassemble APPLET list an applet's code and data, with the
//                             source lines beside the code
//   vncc --help | --version
//
// Errors print as FILE:LINE: message on standard error, with status 1.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <map>
#include <sstream>

#include "compiler/disassembler.h"
#include "compiler/source_files.h"
#include "vantic/compiler.h"
#include "vm/applet_format.h"
#include "vm/line_table.h"
#include "vm/ref_string.h"

namespace {

constexpr const char* kUsage =
    "usage: vncc [--strip] [-o OUT] SOURCE\n"
    "       vncc --disassemble APPLET\n"
    "       vncc --help | --version\n"
    "\n"
    "Builds a Vantic source file (.vn) into an applet (.app). Without -o, the\n"
    "applet is written beside the source: the text before the last '.' of the\n"
    "source path, then \".app\". The applet carries a line table so that runtime\n"
    "errors name the source line; --strip leaves it out.\n";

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

// Rewrites the applet without its line table.
bool stripLineTable(const std::string& path) {
  vantic::AppletImage image;
  if (vantic::readAppletFile(path, image) != vantic::AppletReadStatus::Ok) return false;
  std::erase_if(image.resources, [](const vantic::ResourceEntry& r) { return r.id == vantic::kLineTableResourceId; });
  return vantic::writeAppletFile(image, path);
}

int build(const std::string& source, const std::string& output, bool strip) {
  VncMessageTarget target{};
  target.warning = printWarning;
  VncMessageWnd(&target);
  std::u16string src = vantic::utf16FromUtf8(source), out = vantic::utf16FromUtf8(output);
  int32_t ok = VncBuildApplet(src.c_str(), out.c_str(), u"main");
  VncMessageWnd(nullptr);
  if (ok & 0xFF) {
    if (strip && !stripLineTable(output)) {
      std::fprintf(stderr, "vncc: %s: cannot remove the line table\n", output.c_str());
      return 1;
    }
    return 0;
  }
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

// Source lines for the listing, read from the files the line table names,
// relative to the applet's folder (where vncc puts the applet by default).
class SourceLines {
 public:
  explicit SourceLines(std::string folder) : folder_(std::move(folder)) {}

  bool operator()(std::u16string_view file, int32_t line, std::string& text) {
    auto [it, fresh] = files_.try_emplace(std::u16string(file));
    if (fresh) load(vantic::utf8FromUtf16(file), it->second);
    const std::vector<std::string>& lines = it->second;
    if (line < 1 || size_t(line) > lines.size()) return false;
    text = lines[size_t(line - 1)];
    return true;
  }

 private:
  void load(const std::string& name, std::vector<std::string>& lines) {
    std::string path = !name.empty() && name[0] == '/' ? name : folder_ + name;
    std::string bytes;
    vantic::compiler::DiskFiles disk;
    if (!disk.read(path, bytes)) return;
    std::istringstream in(vantic::utf8FromUtf16(vantic::compiler::decodeSource(bytes)));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
    }
  }

  std::string folder_;
  std::map<std::u16string, std::vector<std::string>> files_;
};

int disassembleFile(const std::string& path) {
  vantic::AppletImage image;
  vantic::AppletReadStatus status = vantic::readAppletFile(path, image);
  if (status != vantic::AppletReadStatus::Ok) {
    std::fprintf(stderr, "vncc: %s: %s\n", path.c_str(),
                 status == vantic::AppletReadStatus::Unreadable ? "cannot read the applet" : "not a valid applet");
    return 1;
  }
  SourceLines lines(vantic::compiler::directoryOf(path));
  std::fputs(vantic::compiler::disassemble(image, std::ref(lines)).c_str(), stdout);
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
  bool strip = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--strip" && !strip) {
      strip = true;
    } else if (args[i] == "-o" && i + 1 < args.size() && output.empty()) {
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
  return build(source, output, strip);
}
