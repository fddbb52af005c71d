#include <gtest/gtest.h>

#include "builtins/all_builtins.h"
#include "builtins/catalog/catalog.h"
#include "vm/machine.h"

namespace vantic {
namespace {

class SilentHost : public MachineHost {
 public:
  void showMessage(std::u16string_view, std::u16string_view) override {}
  std::string nativePath(std::u16string_view) override { return {}; }
};

// Runs a program that sets the exit handler to each value in turn; the
// handler function (at instruction 7) stores 1 in slot 0 of the stack.
int32_t runSetting(std::initializer_list<int32_t> handlers, bool failAtEnd) {
  SilentHost host;
  Machine machine(&host);
  EXPECT_EQ(bindAllBuiltins(machine.builtins()), 0);
  int32_t row = catalog::findByName("sys_set_exit_handler")->index;
  auto I = [](Opcode op, int32_t operand = 0) { return Instruction::make(op, operand); };
  AppletImage image;
  image.code = {I(CInt, 0)};
  for (int32_t handler : handlers) {
    image.code.push_back(I(CInt, handler));
    image.code.push_back(I(LibraryCall, 1 << 16 | row));
    image.code.push_back(I(Pop));
  }
  image.code.push_back(failAtEnd ? I(Load) : I(Halt));  // Load of the int 0 fails
  image.code.push_back(I(Halt));
  int32_t handlerAt = int32_t(image.code.size());
  for (auto& in : image.code) {
    if (in.opcode == CInt && in.operand.i == 1000) in.operand.i = handlerAt;
  }
  for (Instruction in : {I(Link, 0), I(CInt, 0x60000000), I(CInt, 1), I(Save), I(Pop), I(SetRet0), I(UnLink),
                         I(Ret, 0)})
    image.code.push_back(in);
  machine.runImage(image, u"t");
  return machine.stack().empty() ? -1 : machine.stack()[0].asInt();
}

TEST(ExitHandler, SetReplacedAndRemoved) {
  EXPECT_EQ(runSetting({1000}, false), 1);        // runs after Halt
  EXPECT_EQ(runSetting({1000}, true), 1);         // and after a runtime error
  EXPECT_EQ(runSetting({1000, -1}, false), 0);    // -1 removes it
  EXPECT_EQ(runSetting({-5, 1000}, false), 1);    // a later call replaces an earlier one
  EXPECT_EQ(runSetting({}, false), 0);
}

}  // namespace
}  // namespace vantic
