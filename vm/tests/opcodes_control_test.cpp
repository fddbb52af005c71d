/*
 * Runs small hand-built programs to pin down the control and stack opcodes: the call convention of
 * DirectCall, Link, SetRet, UnLink and Ret, jumps, stack shuffles, runs of loads and saves,
 * failure messages, runaway growth and the exit handler. Tests run on the fixture's machine or on
 * a fresh Machine sharing its host, then compare the stack and the messages the host recorded;
 * table cases clear host.shown first so nothing carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include "machine_fixture.h"

namespace vantic {
namespace {

using testing::F;
using testing::I;
using testing::MachineTest;
using testing::runtimeError;

// Flattens a stack, bottom first, into its int payloads so a whole stack compares against one
// vector such as {1, 7}.
std::vector<int32_t> ints(const ValueStack& stack) {
  std::vector<int32_t> out;
  for (const Value& v : stack) out.push_back(v.asInt());
  return out;
}

class ControlOpcodes : public MachineTest {};

// DirectCall 5 pushes the return address 3, the instruction after it, and jumps to Link 2, which
// pushes a stack index of 0 and leaves fp at 0, the first argument's slot; WordPFP 0 and 1 then
// load 2 and 3, and Add gives 5.
TEST_F(ControlOpcodes, WholeCallFollowsTheConvention) {
  std::vector<Instruction> code = {
      I(CInt, 2), I(CInt, 3), I(DirectCall, 5), I(Pop), I(Halt),
      I(Link, 2), I(WordPFP, 0), I(Load), I(WordPFP, 1), I(Load), I(Add), I(SetRet, 1), I(UnLink), I(Ret, 2),
  };
  // Stop right after Link to look at the frame.
  std::vector<Instruction> stopped = code;
  // Index 5 is the Link, so this Halt freezes the frame exactly as Link built it.
  stopped[6] = I(Halt);
  ASSERT_TRUE(run(stopped));
  ASSERT_EQ(stack().size(), 4u);
  EXPECT_EQ(stack()[2].type(), vtAddr);
  EXPECT_EQ(stack()[2].asInt(), 3);
  EXPECT_EQ(stack()[3].type(), vtStackIndex);
  EXPECT_EQ(stack()[3].asInt(), 0);
  EXPECT_EQ(machine.fp, 0u);

  // Ret 2 drops the return address and both arguments and pushes the value SetRet 1 took, so
  // halting at index 3 leaves just [5].
  Machine fresh(&host);
  AppletImage image;
  image.code = code;
  image.code[3] = I(Halt);  // stop before Pop to see the returned value
  ASSERT_TRUE(fresh.runImage(image, u"t"));
  ASSERT_EQ(fresh.stack().size(), 1u);
  EXPECT_EQ(fresh.stack()[0].asInt(), 5);

  ASSERT_TRUE(run(code));
  EXPECT_TRUE(stack().empty());
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(ControlOpcodes, JumpsAreRelativeToTheFunctionsLink) {
  // Instruction 3 is the function's Link; Jmp 3 inside it lands on 6.
  std::vector<Instruction> code = {
      I(DirectCall, 3), I(Halt), I(Halt),
      I(Link, 0), I(Jmp, 3), I(CInt, 111), I(CInt, 222), I(SetRet, 1), I(UnLink), I(Ret, 0),
  };
  // The CInt 111 at index 5 is skipped, so only 222 reaches SetRet 1.
  ASSERT_TRUE(run(code));
  EXPECT_EQ(ints(stack()), (std::vector<int32_t>{222}));

  // At top level the base is 0.
  ASSERT_TRUE(run({I(Jmp, 2), I(CInt, 1), I(CInt, 2), I(Halt)}));
  EXPECT_EQ(ints(stack()), (std::vector<int32_t>{2}));
}

// JmpZ and JmpNZ consume the tested value: int 0 and float 0.0 are false and the text "x" is true,
// so only the last program falls through and leaves 1 below the 7.
TEST_F(ControlOpcodes, ConditionalJumpsUseTruth) {
  ASSERT_TRUE(run({I(CInt, 0), I(JmpZ, 3), I(CInt, 1), I(CInt, 7), I(Halt)}));
  EXPECT_EQ(ints(stack()), (std::vector<int32_t>{7}));
  machine.stack().clear();
  ASSERT_TRUE(run({I(CString, 0), I(JmpNZ, 3), I(CInt, 1), I(CInt, 7), I(Halt)}, {u"x"}));
  EXPECT_EQ(ints(stack()), (std::vector<int32_t>{7}));
  machine.stack().clear();
  ASSERT_TRUE(run({F(0.0), I(JmpNZ, 3), I(CInt, 1), I(CInt, 7), I(Halt)}));
  EXPECT_EQ(ints(stack()), (std::vector<int32_t>{1, 7}));
}

TEST_F(ControlOpcodes, RetUsesTheReturnValuesList) {
  // SetRet 2 then Ret 1 on [a1, r] leaves [u1, u2]; the list persists, so a
  // second Ret pushes the same values again.
  std::vector<Instruction> code = {
      I(CInt, 9), I(DirectCall, 4), I(Halt), I(Halt),
      I(CInt, 10), I(CInt, 20), I(SetRet, 2), I(Ret, 1),
  };
  ASSERT_TRUE(run(code));
  EXPECT_EQ(ints(stack()), (std::vector<int32_t>{10, 20}));

  machine.stack().clear();
  // SetRet0 sets the list to one zero; each of the two calls to the bare Ret 0 at index 4 pushes
  // it again.
  ASSERT_TRUE(run({I(SetRet0), I(DirectCall, 4), I(DirectCall, 4), I(Halt), I(Ret, 0)}));
  EXPECT_EQ(ints(stack()), (std::vector<int32_t>{0, 0}));
}

// The top is the int 3, not a return address: Ret reports it, yet the run still succeeds.
TEST_F(ControlOpcodes, CorruptFramesAreReported) {
  EXPECT_TRUE(run({I(CInt, 0), I(CInt, 3), I(Ret, 0), I(Halt)}));
  EXPECT_EQ(host.texts(), (std::vector<std::u16string>{u"Stack corruption in vmRet"}));

  host.shown.clear();
  // UnLink, by contrast, reports the corruption and then fails the run at instruction 1.
  EXPECT_FALSE(run({I(CInt, 1), I(UnLink), I(Halt)}));
  EXPECT_EQ(host.texts(), (std::vector<std::u16string>{u"Stack corruption in vmUnLink", runtimeError(1, "UnLink")}));
}

// DupTopBlock pops a count and copies that many top values, so a count of 0 changes nothing;
// EqBlock compares two runs without promoting, so 5 and "5" differ here though Eq finds them
// equal.
TEST_F(ControlOpcodes, StackShuffling) {
  struct Case {
    const char* name;
    std::vector<Instruction> code;
    std::vector<int32_t> stack;
  } cases[] = {
      {"DupTop 2", {I(CInt, 7), I(DupTop, 2)}, {7, 7, 7}},
      {"DupTopBlock 1", {I(CInt, 1), I(CInt, 2), I(CInt, 2), I(DupTopBlock, 1)}, {1, 2, 1, 2}},
      {"DupTopBlock of nothing", {I(CInt, 5), I(CInt, 0), I(DupTopBlock, 3)}, {5}},
      {"Swap", {I(CInt, 1), I(CInt, 2), I(Swap)}, {2, 1}},
      {"PopN", {I(CInt, 1), I(CInt, 2), I(CInt, 3), I(PopN, 2)}, {1}},
      {"EqBlock equal", {I(CInt, 1), I(CString, 0), I(CInt, 1), I(CString, 0), I(EqBlock, 2)}, {1}},
      {"EqBlock differs", {I(CInt, 1), I(CString, 0), I(CInt, 1), I(CString, 1), I(EqBlock, 2)}, {0}},
      {"EqBlock without promotion", {I(CInt, 5), I(CString, 2), I(EqBlock, 1)}, {0}},
      {"WordPFP", {I(WordPFP, 3)}, {0x60000003}},
  };
  for (const Case& c : cases) {
    Machine fresh(&host);
    AppletImage image;
    image.code = c.code;
    image.code.push_back(I(Halt));
    image.strings = {u"x", u"y", u"5"};
    ASSERT_TRUE(fresh.runImage(image, u"t")) << c.name;
    EXPECT_EQ(ints(fresh.stack()), c.stack) << c.name;
  }
}

// StackInit pops the count 2 and the values 7 and 8 and stores them into the two slots below, each
// converted to its slot's type, so the float slot reads 7.0.
TEST_F(ControlOpcodes, StackInitKeepsTheSlotsTypes) {
  ASSERT_TRUE(run({F(0.0), I(CInt, 0), I(CInt, 7), I(CInt, 8), I(CInt, 2), I(StackInit, 2), I(Halt)}));
  ASSERT_EQ(stack().size(), 2u);
  EXPECT_EQ(stack()[0].type(), vtFloat);
  EXPECT_EQ(stack()[0].asFloat(), 7.0);
  EXPECT_EQ(stack()[1].type(), vtInt);
  EXPECT_EQ(stack()[1].asInt(), 8);
  EXPECT_EQ(machine.result.asInt(), 8);  // the last stored value stays in the scratch value
}

// SaveN converts each value to its cell's type, so the int 5 saved into the string field loads
// back as "5".
TEST_F(ControlOpcodes, RunsOfValuesToAndFromMemory) {
  GlobalBlock block;
  block.fields = 3;
  block.elements = 1;
  block.fieldTypes = {vtInt, vtString, vtFloat};
  ASSERT_TRUE(run({I(CInt, 1), I(CInt, 4), I(CInt, 5), F(6.5), I(SaveN, 3), I(PopN, 3), I(CInt, 1), I(LoadN, 3),
                   I(Halt)},
                  {}, {block}));
  ASSERT_EQ(stack().size(), 3u);
  EXPECT_EQ(stack()[0].asInt(), 4);
  EXPECT_EQ(stack()[1].textView(), u"5");
  EXPECT_EQ(stack()[2].asFloat(), 6.5);

  // A run that leaves memory stops at the first failed read; what moved stays.
  Machine fresh(&host);
  host.shown.clear();
  AppletImage image;
  // Cells 2 and 3 load, but cell 4 lies past the three-cell block, so LoadN fails at instruction 1
  // with two values already pushed.
  image.code = {I(CInt, 2), I(LoadN, 3), I(Halt)};
  image.globals = {block};
  EXPECT_FALSE(fresh.runImage(image, u"t"));
  EXPECT_EQ(fresh.stack().size(), 2u);
  EXPECT_EQ(host.texts(), (std::vector<std::u16string>{runtimeError(1, "LoadN")}));
}

// Each expected error carries the instruction index where the run stopped: Jmp 500 fails at 500
// itself, and code without Halt fails just past its last instruction.
TEST_F(ControlOpcodes, ShortStacksAndHandlerlessOpcodesFail) {
  struct Case {
    std::vector<Instruction> code;
    std::u16string message;
  } cases[] = {
      {{I(Pop)}, runtimeError(0, "Pop")},
      {{I(CInt, 1), I(PopN, 2)}, runtimeError(1, "PopN")},
      {{I(CInt, 1), I(PopN, -1)}, runtimeError(1, "PopN")},
      {{I(Ret, 0)}, runtimeError(0, "Ret")},
      {{I(DirectCall, 2), I(Halt), I(Ret, 3)}, runtimeError(2, "Ret")},
      {{I(SetRet, 1)}, runtimeError(0, "SetRet")},
      {{I(CInt, 1), I(EqBlock, 1)}, runtimeError(1, "EqBlock")},
      {{I(CInt, 1), I(CInt, 5), I(StackInit, 1)}, runtimeError(2, "StackInit")},
      {{I(CInt, 1), I(StackInit, 1)}, runtimeError(1, "StackInit")},
      {{I(CInt, 5), I(DupTopBlock, 0)}, runtimeError(1, "DupTopBlock")},
      {{I(CInt, 1), I(Swap)}, runtimeError(1, "Swap")},
      {{F(1.0), I(DirectStackCall)}, runtimeError(1, "DirectStackCall")},
      {{I(Array)}, runtimeError(0, "Array")},
      {{I(RelativeCall, 4)}, runtimeError(0, "RelativeCall")},
      {{I(RelativeStackCall)}, runtimeError(0, "RelativeStackCall")},
      {{I(StackToGlobal)}, runtimeError(0, "StackToGlobal")},
      {{I(StaticLibCall, 1)}, runtimeError(0, "StaticLibCall")},
      {{I(Jmp, 500)}, runtimeError(500, "Invalid")},
      {{I(CInt, 1)}, runtimeError(1, "Invalid")},  // ran off the end
  };
  for (const Case& c : cases) {
    Machine fresh(&host);
    host.shown.clear();
    AppletImage image;
    image.code = c.code;
    EXPECT_FALSE(fresh.runImage(image, u"t")) << utf8FromUtf16(c.message);
    EXPECT_EQ(host.texts(), std::vector<std::u16string>{c.message});
  }
}

// Each program grows the stack without end; the run fails with exactly one "out of memory"
// message, an empty caption and no runtime-error line after it.
TEST_F(ControlOpcodes, UnboundedGrowthEndsAsOutOfMemory) {
  const std::vector<std::vector<Instruction>> programs = {
      {I(DirectCall, 1), I(Link, 0), I(DirectCall, 1)},  // recursion
      {I(DirectCall, 0)},                                // a call that never reaches a Link
      {I(CInt, 0), I(DirectStackCall)},                  // the same through a computed call
      {I(CInt, 7), I(WordPFP, 0), I(LoadN, 0x7FFFFFFF)},  // reads the slots it pushes
  };
  for (size_t i = 0; i < programs.size(); ++i) {
    SCOPED_TRACE(i);
    host.shown.clear();
    Machine fresh(&host);
    AppletImage image;
    image.code = programs[i];
    ASSERT_FALSE(fresh.runImage(image, u"t"));
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].text, u"out of memory");
    EXPECT_EQ(host.shown[0].caption, u"");
  }
}

TEST_F(ControlOpcodes, ExitHandlerRunsOnceAfterHaltAndAfterAnError) {
  // The exit handler is set during the run (as the system built-in does);
  // here instruction 1 sets it through the test's own built-in row.
  machine.builtins().bind(5, [](Machine& m, Value&, int, Value* args) { m.exitHandler = args[0].asInt(); }, 1);
  std::vector<Instruction> code = {
      I(CInt, 4), I(LibraryCall, 0x00010005), I(Pop), I(Halt),
      I(Link, 0), I(CInt, 77), I(Pop), I(SetRet0), I(UnLink), I(Ret, 0),
  };
  ASSERT_TRUE(run(code));
  // The handler ran once and returned to instruction 0, which ended it; its
  // return value was popped again, so the stack is as the program left it.
  EXPECT_TRUE(stack().empty());
  EXPECT_TRUE(machine.halt);

  int calls = 0;
  // Built-in 6 counts its calls through the int service, so the test can see the handler run
  // exactly once.
  machine.builtins().bind(6, [](Machine& m, Value&, int, Value*) { ++*static_cast<int*>(m.service<int>()); }, 0);
  machine.setService<int>(&calls);
  // The handler is set to 5; the Load at index 3 then finds an empty stack and fails.
  std::vector<Instruction> failing = {
      I(CInt, 5), I(LibraryCall, 0x00010005), I(Pop), I(Load),
      I(Halt),
      I(Link, 0), I(LibraryCall, 6), I(Pop), I(SetRet0), I(UnLink), I(Ret, 0),
  };
  EXPECT_FALSE(run(failing));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vantic
