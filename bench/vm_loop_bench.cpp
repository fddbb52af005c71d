// Micro-benchmark of the dispatch loop: a hand-built applet that sums the
// numbers below N in global variables, reporting instructions per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "vm/applet_format.h"
#include "vm/machine.h"

using namespace vantic;

namespace {

// Prints any message the program shows to stderr and maps no paths.
class QuietHost : public MachineHost {
 public:
  void showMessage(std::u16string_view text, std::u16string_view) override {
    std::fprintf(stderr, "%s\n", utf8FromUtf16(text).c_str());
  }
  std::string nativePath(std::u16string_view) override { return {}; }
};

// Two int globals at addresses 1 and 2; the code is a do-while, since JmpNZ 0 jumps back to the
// first instruction, so the body runs at least once.
AppletImage loopApplet(int32_t n) {
  AppletImage image;
  GlobalBlock globals;  // address 1: i, address 2: sum
  globals.fields = 1;
  globals.elements = 2;
  globals.fieldTypes = {vtInt};
  image.globals.push_back(globals);
  auto I = [](Opcode op, int32_t operand = 0) { return Instruction::make(op, operand); };
  image.code = {
      I(CInt, 2), I(CInt, 2), I(Load), I(CInt, 1), I(Load), I(Add), I(Save), I(Pop),  // sum = sum + i
      I(CInt, 1), I(IncA), I(Pop),                                                  // i++
      I(CInt, 1), I(Load), I(CInt, n), I(LT), I(JmpNZ, 0),                          // while (i < n)
      I(CInt, 2), I(Load), I(Halt),
  };
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t n = argc > 1 ? std::atoi(argv[1]) : 20000000;
  constexpr int kPerIteration = 16;
  QuietHost host;
  Machine machine(&host);
  AppletImage image = loopApplet(n);
  auto start = std::chrono::steady_clock::now();
  bool ok = machine.runImage(image, u"bench.app");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ok) return 1;
  // Each pass runs the 16 instructions before JmpNZ, and the 3 after it run once; this must change
  // with the code in loopApplet.
  double instructions = double(n) * kPerIteration + 3;
  // Halt leaves the loaded sum on top of the stack.
  std::printf("checksum %d\n", machine.stack().back().asInt());
  std::printf("instructions %.0f seconds %.3f instructions-per-second %.0f\n", instructions, seconds,
              instructions / seconds);
  return 0;
}
