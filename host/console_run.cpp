#include "host/console_run.h"

#include <cstdio>

#include "builtins/catalog/catalog.h"
#include "builtins/data/math_builtins.h"
#include "builtins/data/strings_builtins.h"
#include "builtins/ui/console_builtins.h"
#include "builtins/ui/ui_host.h"
#include "platform/device_files.h"
#include "vm/call_operand.h"
#include "vm/machine.h"
#include "vm/memory_builtins.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

// The console rows a program without a window may call: writing text and
// clearing the (unseen) console.
constexpr int kConWrite = 0, kConWriteLine = 1, kConClear = 3;

bool rowNeedsNoWindow(int row) {
  if (row == kConWrite || row == kConWriteLine || row == kConClear) return true;
  if (row < 0 || size_t(row) >= catalog::rows().size()) return false;
  switch (catalog::rows()[size_t(row)].family) {
    case catalog::Family::Strings:
    case catalog::Family::Math:
    case catalog::Family::Memory:
      return true;
    default:
      return false;
  }
}

// The host of a console-only run. The Machine's messages go to standard
// error as the headless window host writes them; the console's text goes to
// standard output. The built-ins that reach the rest of this interface are
// never bound to a call in such a program (runsOnConsoleAlone), so the
// other operations only give the failure values of a host without windows.
class ConsoleHost final : public MachineHost, public UiHost {
 public:
  ConsoleHost(const DeviceFiles& files, std::string appletPath)
      : files_(files), appletPath_(std::move(appletPath)) {}

  bool messageShown() const { return messageShown_; }

  void showMessage(std::u16string_view text, std::u16string_view caption) override {
    messageShown_ = true;
    std::string line = utf8FromUtf16(text);
    if (!caption.empty() && caption != kRuntimeCaption) line = utf8FromUtf16(caption) + ": " + line;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }
  std::string nativePath(std::u16string_view devicePath) override { return files_.nativePath(devicePath); }

  int32_t windowId(uint32_t) override { return 0; }
  void outOfMemoryNotice() override {}
  EventInput& events() override { return events_; }
  void sendCommand(int32_t) override {}
  void consoleInsert(std::u16string_view text) override {
    std::string out = utf8FromUtf16(text);
    std::erase(out, '\r');
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }
  void consoleClear() override {}
  bool consoleVisible() override { return false; }
  DialogAnswer messageBox(const MessageRequest&) override { return DialogAnswer::Failed; }
  std::u16string prompt(std::u16string_view) override { return {}; }
  std::u16string fileDialog(FileDialogKind, const std::vector<FileFilter>&) override { return {}; }
  void setAboutText(std::u16string_view) override {}
  void setTitle(std::u16string_view) override {}
  bool activateOtherRuntime(std::u16string_view) override { return false; }
  std::u16string appletPath() override { return utf16FromUtf8(appletPath_); }
  int32_t screenWidth() override { return 0; }
  int32_t screenHeight() override { return 0; }
  int32_t setTimer(uint32_t, int32_t) override { return 0; }
  int32_t killTimer(uint32_t) override { return 0; }
  void synthesizeKey(uint8_t, uint8_t, uint32_t, uint32_t) override {}

 private:
  const DeviceFiles& files_;
  std::string appletPath_;
  EventInput events_;
  bool messageShown_ = false;
};

}  // namespace

bool runsOnConsoleAlone(const AppletImage& image, const StartupOptions& options) {
  if (!options.headless || !options.inputScript.empty() || !options.screenshot.empty() ||
      !options.serialPorts.empty())
    return false;
  if (image.header.version != kAppletVersion) return false;
  // The list's first entry is never loaded; any further one is a library.
  if (image.libraries.size() > 1) return false;
  for (const Instruction& in : image.code) {
    if (in.opcode != LibraryCall) continue;
    if (!callsBuiltin(in.operand.i) || !rowNeedsNoWindow(unpackCallOperand(in.operand.i).function)) return false;
  }
  return true;
}

int runOnConsole(AppletImage& image, const StartupOptions& options, const DeviceFiles& files,
                 const std::string& nativeAppletPath) {
  ConsoleHost host(files, options.appletPath);
  Machine machine(&host);
  machine.setService<UiHost>(&host);
  machine.setService<DeviceFiles>(const_cast<DeviceFiles*>(&files));
  BuiltinTable& table = machine.builtins();
  catalog::declareRows(table);
  catalog::bindFamily(table, memoryBuiltins());
  catalog::bindFamily(table, stringBuiltins());
  catalog::bindFamily(table, mathBuiltins());
  catalog::bindFamily(table, consoleBuiltins());
  bool ok = machine.runImage(image, utf16FromUtf8(nativeAppletPath));
  if (!ok && !host.messageShown())
    std::fprintf(stderr, "vnrun: cannot load the applet %s\n", options.appletPath.c_str());
  machine.deleteResources();
  std::fflush(stdout);
  return ok ? 0 : 1;
}

}  // namespace vantic
