// Feeds arbitrary bytes to the applet reader. Files it accepts are loaded
// into a Machine (globals, libraries list, resources), and their code is
// run when it cannot loop: no backward or computed jumps, calls or returns.
#include <cstddef>
#include <cstdint>

#include "builtins/catalog/catalog.h"
#include "vm/applet_format.h"
#include "vm/machine.h"
#include "vm/memory_builtins.h"

namespace {

class SilentHost : public vantic::MachineHost {
 public:
  void showMessage(std::u16string_view, std::u16string_view) override {}
  std::string nativePath(std::u16string_view) override { return {}; }
};

bool cannotLoop(const std::vector<vantic::Instruction>& code) {
  using namespace vantic;
  for (size_t i = 0; i < code.size(); ++i) {
    switch (code[i].opcode) {
      case Jmp: case JmpZ: case JmpNZ:
        if (code[i].operand.i <= int32_t(i)) return false;
        break;
      case DirectCall: case DirectStackCall: case Ret: case Link:
        return false;
      default:
        break;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantic::AppletImage image;
  if (vantic::readApplet(data, size, image) != vantic::AppletReadStatus::Ok) return 0;
  // A short file may rightly ask for up to 2^26 global cells (1 GiB); filling
  // that much only tells the time the fill takes, so large images stop here.
  int64_t cells = 0;
  for (const vantic::GlobalBlock& block : image.globals) cells += block.cellCount();
  if (cells > (int64_t(1) << 20)) return 0;
  // Libraries are never loaded from fuzzed names.
  for (auto& library : image.libraries) library.load = false;
  if (!cannotLoop(image.code)) image.code = {vantic::Instruction::make(vantic::Halt)};
  SilentHost host;
  vantic::Machine machine(&host);
  vantic::catalog::bindFamily(machine.builtins(), vantic::memoryBuiltins());
  machine.runImage(image, u"fuzz.app");
  return 0;
}
