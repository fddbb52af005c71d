// Fused sequences and the dispatch loop's fast paths must behave exactly like
// the opcode handlers: every program here runs in all three dispatch modes,
// and the stacks, the result value, the messages and the run's result must
// agree.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "machine_fixture.h"
#include "vm/instruction_fusion.h"

namespace vantic {
namespace {

using testing::F;
using testing::I;
using testing::RecordingHost;

// What one run leaves behind, in a form gtest can compare and print: runImage's return, the stack
// rendered by show from bottom to top, the rendered result, and the texts the host was asked to
// show.
struct Outcome {
  bool ok;
  std::vector<std::string> stack;
  std::string result;
  std::vector<std::u16string> messages;
};

// Renders a value as its type number, a colon and its payload: strings as UTF-8, floats through
// std::to_string (so 2.5 becomes 2.500000), every other type through asInt. Keeping the type
// number apart from the payload makes an int 3 and a float 3 compare unequal.
std::string show(const Value& v) {
  return std::to_string(int(v.type())) + ":" +
         (v.isString() ? utf8FromUtf16(v.textView())
                       : v.type() == vtFloat ? std::to_string(v.asFloat()) : std::to_string(v.asInt()));
}

// Runs the code once, on a new host and a new Machine, in the given dispatch mode, so no stack,
// globals or messages carry over from another mode's run of the same code.
Outcome runWith(Machine::Dispatch mode, const std::vector<Instruction>& code) {
  RecordingHost host;
  Machine machine(&host);
  // The mode is set before runImage, so the whole run, calls included, uses one dispatch mode.
  machine.dispatch = mode;
  AppletImage image;
  image.code = code;
  // CString 0 pushes u"s" and CString 1 pushes u"7"; CString 9 in the "texts saved" case indexes
  // past this table.
  image.strings = {u"s", u"7"};
  GlobalBlock block;  // addresses 1 to 4: ints 10, 20, 30 and a string
  block.fields = 1;
  block.elements = 4;
  block.fieldTypes = {vtInt};
  block.initialisers = {{vtInt, Value::ofInt(10)}, {vtInt, Value::ofInt(20)}, {vtInt, Value::ofInt(30)},
                        {vtString, Value::ofString(u"g")}};
  image.globals = {block};
  Outcome out;
  // The return is recorded rather than asserted: cases with missing globals, corrupt frames or
  // empty stacks only need each mode to agree on it.
  out.ok = machine.runImage(image, u"t");
  for (const Value& v : machine.stack()) out.stack.push_back(show(v));
  out.result = show(machine.result);
  // Only the message texts are kept, so captions take no part in the comparison.
  out.messages = host.texts();
  return out;
}

// An address the store and load cases push before Save or Load, alone or with a small offset
// added; its value is never interpreted here, because each check only compares one mode's outcome
// with another's.
constexpr int32_t kSlot0 = 0x60000000;

// Each case runs under HandlersOnly first, and that outcome is the expectation, so no case states
// a correct answer of its own: a change to a handler passes here as long as Plain and Fused change
// the same way.
TEST(Fusion, SequencesBehaveLikeTheirInstructions) {
  struct Case {
    const char* name;
    // Each program runs from index 0 on an empty stack, and the values it pushes first are what
    // its WordPFP instructions read back as locals.
    std::vector<Instruction> code;
  } cases[] = {
      {"load local", {I(CInt, 5), I(WordPFP, 0), I(Load), I(Halt)}},
      {"load local past the top", {I(WordPFP, 3), I(Load), I(Halt)}},
      {"load global", {I(CInt, 2), I(Load), I(CInt, 4), I(Load), I(Halt)}},
      {"load global missing", {I(CInt, 9), I(Load), I(Halt)}},
      {"element", {I(CInt, 1), I(WordPFP, 0), I(Load), I(CInt, 1), I(Add), I(Load), I(Halt)}},
      {"element of a string index", {I(CString, 1), I(WordPFP, 0), I(Load), I(CInt, 1), I(Add), I(Load), I(Halt)}},
      {"element out of range", {I(CInt, 50), I(WordPFP, 0), I(Load), I(CInt, 1), I(Add), I(Load), I(Halt)}},
      {"element address", {I(CInt, 2), I(WordPFP, 0), I(Load), I(CInt, 1), I(Add), I(Halt)}},
      {"step local", {I(CInt, 5), I(WordPFP, 0), I(IncB), I(Pop), I(WordPFP, 0), I(DecA), I(Pop), I(Halt)}},
      {"step float local", {F(1.5), I(WordPFP, 0), I(IncB), I(Pop), I(Halt)}},
      {"step string local", {I(CString, 0), I(WordPFP, 0), I(IncA), I(Pop), I(Halt)}},
      {"save pop", {I(CInt, 0), I(CInt, kSlot0), F(2.5), I(Save), I(Pop), I(CInt, 1), I(CInt, 8), I(Save), I(Pop),
                    I(Halt)}},
      {"save pop into itself", {I(CInt, kSlot0), I(CInt, 3), I(Save), I(Pop), I(Halt)}},
      {"texts saved", {I(CString, 0), I(CInt, 0), I(CInt, kSlot0), I(CString, 1), I(Save), I(Pop), I(CInt, kSlot0),
                       I(CString, 1), I(Save), I(CInt, 4), I(CString, 0), I(Save), I(Pop), I(CInt, kSlot0 + 1),
                       I(CString, 1), I(Save), I(Pop), I(CInt, kSlot0 + 4), I(CString, 0), I(Save), I(Pop),
                       I(CString, 9), I(Halt)}},
      {"offsets added twice", {I(CInt, INT32_MAX), I(CInt, 1), I(Add), I(CInt, 2), I(Add), F(1), I(CInt, 1), I(Add),
                               I(CInt, 2), I(Add), I(CString, 0), I(CInt, 1), I(Add), I(CInt, 2), I(Add), I(Halt)}},
      {"offset loads", {I(CInt, 1), I(CInt, 1), I(Add), I(Load), I(CInt, 2), I(CInt, 2), I(Add), I(Load), I(CInt, 70),
                        I(CInt, 7), I(Add), I(Load), F(1), I(CInt, 1), I(Add), I(Load), I(CInt, kSlot0 + 1), I(CInt, 8),
                        I(CInt, 0), I(Add), I(Load), I(CInt, kSlot0), I(CInt, 11), I(Add), I(Load), I(Halt)}},
      {"save pop missing", {I(CInt, 77), I(CInt, 3), I(Save), I(Pop), I(Halt)}},
      {"const ops", {I(CInt, 7), I(CInt, 3), I(Mod), I(CInt, 0), I(Div), I(CInt, 2), I(SL), I(CInt, -1), I(SR),
                     I(CInt, 6), I(Xor), I(CInt, 5), I(LT), I(Halt)}},
      {"const op on a float", {F(7.5), I(CInt, 2), I(Mult), I(Halt)}},
      {"const add", {I(CInt, INT32_MAX), I(CInt, 1), I(Add), F(1.5), I(CInt, 2), I(Add), I(CChar, 'a'), I(CInt, 1),
                     I(Add), I(CString, 0), I(CInt, -2), I(Add), I(Halt)}},
      {"const add on an empty stack", {I(CInt, 1), I(Add), I(Halt)}},
      {"const op on a string", {I(CString, 0), I(CInt, 2), I(Sub), I(Halt)}},
      {"smallest over minus one", {I(CInt, INT32_MIN), I(CInt, -1), I(Div), I(Halt)}},
      {"compare jump", {I(CInt, 1), I(CInt, 2), I(LT), I(JmpZ, 6), I(CInt, 100), I(Halt), I(CInt, 200), I(Halt)}},
      {"compare jump floats", {F(1), F(2), I(GTE), I(JmpNZ, 6), I(CInt, 100), I(Halt), I(CInt, 200), I(Halt)}},
      {"compare jump strings", {I(CString, 0), I(CString, 1), I(GT), I(JmpNZ, 6), I(CInt, 1), I(Halt), I(Halt)}},
      {"local loop", {I(CInt, 0), I(WordPFP, 0), I(IncB), I(Pop), I(WordPFP, 0), I(Load), I(CInt, 10), I(LT),
                      I(JmpNZ, 1), I(Halt)}},
      {"loop over a float counter", {F(0), I(WordPFP, 0), I(IncA), I(Pop), I(WordPFP, 0), I(Load), I(CInt, 3),
                                     I(LTE), I(JmpNZ, 1), I(Halt)}},
      {"jump into a sequence", {I(CInt, 4), I(Jmp, 3), I(WordPFP, 0), I(Load), I(CInt, 1), I(Add), I(Load), I(Halt)}},
      {"shifts and bits of loaded values", {I(CInt, 2), I(CInt, -64), I(WordPFP, 0), I(Load), I(SR), I(WordPFP, 0),
                                            I(Load), I(SL), I(WordPFP, 0), I(Load), I(Xor), I(WordPFP, 0), I(Load),
                                            I(BAnd), I(WordPFP, 0), I(Load), I(BOr), I(WordPFP, 0), I(Load), I(Mod),
                                            I(Halt)}},
      {"loaded divisors", {I(CInt, 0), I(CInt, -7), I(WordPFP, 0), I(Load), I(Div), I(CInt, -7), I(WordPFP, 0),
                           I(Load), I(Mod), I(CInt, INT32_MIN), I(CInt, -1), I(WordPFP, 1), I(Halt)}},
      {"float arithmetic", {F(1.5), F(2.25), I(Add), F(0.5), I(Mult), F(3), I(Sub), F(0), I(Div), I(Neg),
                            I(CInt, 3), I(Neg), I(ToFloat), I(LT), I(Halt)}},
      {"integers meeting floats", {I(CInt, 3), F(0.5), I(Mult), F(2), I(CInt, 4), I(Div), F(1), I(CInt, 0), I(Div),
                                   I(CInt, 7), F(2), I(Sub), I(CInt, 1), F(1.5), I(LT), F(2), I(CInt, 2), I(GTE),
                                   I(CInt, 9), F(0), I(Div), F(2), I(CInt, 3), I(Mod), I(CInt, 1), F(2), I(BAnd),
                                   I(Halt)}},
      {"a float meeting integer constants", {F(7.5), I(CInt, 2), I(Mult), I(CInt, 0), I(Div), I(CInt, 3), I(Sub),
                                             I(CInt, 4), I(Add), I(CInt, 2), I(LT), F(1.5), I(CInt, 2), I(Mod),
                                             F(2.5), I(CInt, 1), I(BAnd), F(1), I(CInt, 1), I(SL), F(3), I(CInt, 3),
                                             I(Eq), F(-0.5), I(CInt, 0), I(GTE), I(Halt)}},
      // Bit operations and Mod are no float operations: the handler warns
      // and leaves the left operand, never a comparison's result.
      {"bit operations on two float locals", {F(1.5), F(2.5), I(WordPFP, 0), I(Load), I(WordPFP, 1), I(Load), I(BAnd),
                                              I(WordPFP, 0), I(Load), I(WordPFP, 1), I(Load), I(BOr), I(WordPFP, 0),
                                              I(Load), I(WordPFP, 1), I(Load), I(Xor), I(WordPFP, 0), I(Load),
                                              I(WordPFP, 1), I(Load), I(SL), I(WordPFP, 0), I(Load), I(WordPFP, 1),
                                              I(Load), I(SR), I(Halt)}},
      {"an integer and a float local", {I(CInt, 3), F(0.0), I(WordPFP, 0), I(Load), I(WordPFP, 1), I(Load), I(Div),
                                        I(WordPFP, 1), I(Load), I(WordPFP, 0), I(Load), I(Sub), I(WordPFP, 0),
                                        I(Load), I(WordPFP, 1), I(Load), I(Mod), I(WordPFP, 0), I(Load), I(WordPFP, 1),
                                        I(Load), I(SR), I(WordPFP, 1), I(Load), I(WordPFP, 0), I(Load), I(GT),
                                        I(Halt)}},
      {"compare jump of an integer and a float", {I(CInt, 1), F(2), I(LT), I(JmpZ, 6), I(CInt, 100), I(Halt),
                                                  I(CInt, 200), I(Halt)}},
      {"compare jump of a float and an integer local", {F(2.5), I(CInt, 2), I(WordPFP, 0), I(Load), I(WordPFP, 1),
                                                        I(Load), I(GT), I(JmpNZ, 9), I(CInt, 100), I(CInt, 200),
                                                        I(Halt)}},
      {"divisions", {I(CInt, 7), I(CInt, 2), I(Div), I(CInt, 7), I(CInt, 0), I(Div), F(1), F(0), I(Div),
                     I(CInt, INT32_MIN), I(CInt, -1), I(Div), I(Halt)}},
      {"mixed arithmetic", {I(CChar, 'a'), I(CInt, 1), I(Add), F(0.5), I(Add), I(CString, 0), I(Add), I(Halt)}},
      {"comparisons", {I(CInt, 1), I(CInt, 2), I(Eq), I(CInt, 1), I(CInt, 1), I(NEq), I(CInt, 3), I(CInt, 2),
                       I(GT), F(1), F(1), I(GTE), F(2), F(1), I(LTE), I(Halt)}},
      {"calls and returns", {I(CInt, 3), I(DirectCall, 4), I(Halt), I(Halt), I(Link, 1), I(WordPFP, 0), I(Load),
                             I(CInt, 2), I(Mult), I(SetRet, 1), I(UnLink), I(Ret, 1)}},
      {"call into a link and return a value", {I(CInt, 5), I(DirectCall, 3), I(Halt), I(Link, 1), I(WordPFP, 0),
                                               I(Load), I(SetRet, 1), I(UnLink), I(Ret, 1)}},
      {"jumps relative to the function after a call", {I(CInt, 3), I(DirectCall, 4), I(Jmp, 19), I(Halt), I(Link, 1),
                                                       I(WordPFP, 0), I(Load), I(CInt, 0), I(GT), I(JmpZ, 10),
                                                       I(WordPFP, 0), I(DecA), I(Pop), I(Jmp, 1), I(WordPFP, 0),
                                                       I(Load), I(SetRet, 1), I(UnLink), I(Ret, 1), I(Halt)}},
      {"call through a pointer", {I(CInt, 5), I(CInt, 4), I(DirectStackCall), I(Halt), I(Link, 1), I(WordPFP, 0),
                                  I(Load), I(SetRet, 1), I(UnLink), I(Ret, 1)}},
      {"call through a pointer without a frame", {I(CInt, 3), I(DirectStackCall), I(Halt), I(CInt, 7), I(Swap),
                                                  I(Ret, 0)}},
      {"call through a float pointer", {F(4), I(DirectStackCall), I(Halt), I(Halt), I(Halt)}},
      {"call through a string pointer", {I(CString, 1), I(DirectStackCall), I(Halt)}},
      {"call through a pointer past the end", {I(CInt, 50), I(DirectStackCall), I(Halt)}},
      {"call through a pointer on an empty stack", {I(DirectStackCall), I(Halt)}},
      {"return with a corrupt frame", {I(CInt, 5), I(DirectCall, 3), I(Halt), I(Link, 1), I(CInt, 9), I(CInt, 1),
                                       I(SetRet, 1), I(UnLink), I(Ret, 1)}},
      {"return over missing arguments", {I(DirectCall, 2), I(Halt), I(Link, 0), I(CInt, 1), I(SetRet, 1), I(UnLink),
                                         I(Ret, 3)}},
      {"two locals", {I(CInt, 7), I(CInt, 3), I(WordPFP, 0), I(Load), I(WordPFP, 1), I(Load), I(Sub), I(WordPFP, 0),
                      I(Load), I(WordPFP, 1), I(Load), I(Mod), I(WordPFP, 1), I(Load), I(WordPFP, 0), I(Load), I(LT),
                      I(Halt)}},
      {"two float locals", {F(7), F(2), I(WordPFP, 0), I(Load), I(WordPFP, 1), I(Load), I(Div), I(WordPFP, 0),
                            I(Load), I(WordPFP, 1), I(Load), I(Mult), I(WordPFP, 0), I(Load), I(WordPFP, 1), I(Load),
                            I(Mod), I(Halt)}},
      {"two locals of other types", {I(CString, 0), I(CInt, 3), I(WordPFP, 0), I(Load), I(WordPFP, 1), I(Load),
                                     I(Add), I(WordPFP, 0), I(Load), I(WordPFP, 9), I(Load), I(Add), I(Halt)}},
      {"element through two locals", {I(CInt, 1), I(CInt, 2), I(WordPFP, 0), I(Load), I(WordPFP, 1), I(Load), I(Add),
                                      I(Load), I(CInt, kSlot0), I(CInt, 1), I(WordPFP, 3), I(Load), I(WordPFP, 4),
                                      I(Load), I(Add), I(Load), I(Halt)}},
      {"element through two locals out of range", {I(CInt, 3), I(CInt, 2), I(WordPFP, 0), I(Load), I(WordPFP, 1),
                                                   I(Load), I(Add), I(Load), I(Halt)}},
      {"element through a float local", {F(1), I(CInt, 2), I(WordPFP, 0), I(Load), I(WordPFP, 1), I(Load), I(Add),
                                         I(Load), I(Halt)}},
      {"element through a string local", {I(CString, 1), I(CInt, 2), I(WordPFP, 0), I(Load), I(WordPFP, 1), I(Load),
                                          I(Add), I(Load), I(Halt)}},
      {"element through two locals past the top", {I(CInt, 1), I(WordPFP, 0), I(Load), I(WordPFP, 4), I(Load), I(Add),
                                                   I(Load), I(Halt)}},
      {"two locals smallest over minus one", {I(CInt, INT32_MIN), I(CInt, -1), I(WordPFP, 0), I(Load), I(WordPFP, 1),
                                              I(Load), I(Div), I(Halt)}},
      {"loop over two locals", {I(CInt, 0), I(CInt, 4), I(WordPFP, 0), I(IncB), I(Pop), I(WordPFP, 0), I(Load),
                                I(WordPFP, 1), I(Load), I(LT), I(JmpNZ, 2), I(Halt)}},
      {"loop over mixed locals", {F(0), I(CInt, 2), I(WordPFP, 0), I(IncB), I(Pop), I(WordPFP, 0), I(Load),
                                  I(WordPFP, 1), I(Load), I(LTE), I(JmpNZ, 2), I(Halt)}},
      {"store a constant", {I(CInt, 0), F(1.5), I(CInt, kSlot0), I(CInt, 9), I(Save), I(Pop), I(CInt, kSlot0 + 1),
                            I(CInt, 9), I(Save), I(Pop), I(CInt, 4), I(CInt, 9), I(Save), I(Pop), I(CInt, 77),
                            I(CInt, 9), I(Save), I(Pop), I(Halt)}},
      {"assign from a local", {I(CInt, 1), I(CString, 0), I(WordPFP, 0), I(WordPFP, 1), I(Load), I(Save), I(Pop),
                               I(WordPFP, 1), I(WordPFP, 5), I(Load), I(Halt)}},
      {"deref locals", {I(CInt, 2), I(CInt, 4), I(CInt, 77), F(2), I(CString, 0), I(CInt, kSlot0), I(WordPFP, 0),
                        I(Load), I(Load), I(WordPFP, 1), I(Load), I(Load), I(WordPFP, 2), I(Load), I(Load),
                        I(WordPFP, 3), I(Load), I(Load), I(WordPFP, 4), I(Load), I(Load), I(WordPFP, 5), I(Load),
                        I(Load), I(Halt)}},
      {"deref past the top", {I(WordPFP, 0), I(Load), I(Load), I(Halt)}},
      {"return dropping locals", {I(CInt, 3), I(CInt, 4), I(DirectCall, 4), I(Halt), I(Link, 2), I(CString, 0),
                                  I(WordPFP, 0), I(Load), I(SetRet, 1), I(Pop), I(UnLink), I(Ret, 2)}},
      {"return dropping several locals", {I(CInt, 3), I(DirectCall, 3), I(Halt), I(Link, 1), I(CInt, 1), F(2),
                                          I(CString, 1), I(WordPFP, 0), I(Load), I(SetRet, 1), I(PopN, 3), I(UnLink),
                                          I(Ret, 1)}},
      {"return nothing", {I(CInt, 3), I(DirectCall, 3), I(Halt), I(Link, 1), I(CInt, 1), I(SetRet0), I(Pop),
                          I(UnLink), I(Ret, 1)}},
      {"return nothing from a frame without locals", {I(DirectCall, 2), I(Halt), I(Link, 0), I(SetRet0), I(UnLink),
                                                      I(Ret, 0)}},
      {"return dropping more than the frame", {I(CInt, 3), I(DirectCall, 3), I(Halt), I(Link, 1), I(SetRet0),
                                               I(PopN, 5), I(UnLink), I(Ret, 1)}},
      {"return dropping a negative count", {I(DirectCall, 2), I(Halt), I(Link, 0), I(CInt, 1), I(SetRet, 1),
                                            I(PopN, -1), I(UnLink), I(Ret, 0)}},
      {"corrupt return", {I(CInt, 3), I(CInt, 4), I(Ret, 1), I(Halt), I(Halt)}},
      {"conditional jumps on other types", {F(0.0), I(JmpZ, 3), I(Halt), I(CString, 0), I(JmpNZ, 6), I(Halt),
                                            I(DirectCall, 7), I(JmpNZ, 9), I(Halt), I(Halt)}},
      {"pops", {I(CInt, 1), I(CString, 0), I(CInt, 3), I(PopN, 2), I(Pop), I(Pop), I(Halt)}},
      {"int ops", {I(CInt, 12), I(CInt, 5), I(Mod), I(CInt, 3), I(BAnd), I(CInt, 8), I(BOr), I(Neg), I(Not),
                   I(ToFloat), I(CInt, 1), I(Swap), I(Halt)}},
  };
  for (const Case& c : cases) {
    // The reference is computed once per case and then compared with both faster modes.
    Outcome reference = runWith(Machine::Dispatch::HandlersOnly, c.code);
    // Each field is checked on its own, so a failure report shows which of ok, stack, result or
    // messages disagreed, under the case name and the mode number.
    for (Machine::Dispatch mode : {Machine::Dispatch::Plain, Machine::Dispatch::Fused}) {
      Outcome fast = runWith(mode, c.code);
      EXPECT_EQ(fast.ok, reference.ok) << c.name << " mode " << int(mode);
      EXPECT_EQ(fast.stack, reference.stack) << c.name << " mode " << int(mode);
      EXPECT_EQ(fast.result, reference.result) << c.name << " mode " << int(mode);
      EXPECT_EQ(fast.messages, reference.messages) << c.name << " mode " << int(mode);
    }
  }
}

// Every binary operation in every shape that has a fused code of its own
// (the operand on the stack, a constant, one or two locals, followed by a
// jump or not), over operand pairs that take each path: plain integers and
// floats, an integer meeting a float either way, the overflowing division,
// a zero divisor, and operands no fast path takes (a character, a string).
TEST(Fusion, EveryOperationInEveryShapeBehavesLikeItsHandler) {
  // Sixteen operations: ten arithmetic and bit operations, then the six comparisons from Eq to
  // GTE, which also get the jump shapes below.
  const Opcode operations[] = {Add, Sub, Mult, Div, Mod, BAnd, BOr, Xor, SL, SR, Eq, NEq, LT, LTE, GT, GTE};
  // Twelve operand pairs, each left then right; INT32_MIN over -1 and a zero right operand probe
  // division, and 33 as a right operand is larger than the 32 bits of an int32.
  const std::vector<std::pair<Instruction, Instruction>> pairs = {
      {I(CInt, 7), I(CInt, -3)}, {I(CInt, INT32_MIN), I(CInt, -1)}, {I(CInt, 5), I(CInt, 0)},
      {I(CInt, -2), I(CInt, 33)}, {F(2.5), F(-0.5)},                {F(1.5), F(0)},
      {I(CInt, 3), F(0.5)},       {F(1.5), I(CInt, 2)},             {F(4), I(CInt, 4)},
      {I(CChar, 'a'), I(CInt, 1)}, {I(CString, 0), I(CInt, 2)},     {I(CInt, 2), I(CString, 1)},
  };
  // CChar and CString never count as constants, so the pair with a CString on the right gets no
  // constant shapes.
  auto isConstant = [](const Instruction& in) { return in.opcode == CInt || in.opcode == CFloat; };
  // Relies on the comparison opcodes forming one unbroken enum range from Eq to GTE, the order in
  // which the operations above also list them.
  auto isComparison = [](Opcode op) { return op >= Eq && op <= GTE; };
  for (Opcode op : operations) {
    // The shapes are rebuilt for each pair because they place a and b at different stack
    // positions.
    for (const auto& [a, b] : pairs) {
      // The local shapes use WordPFP n and Load to read back the n-th value pushed, so a and b
      // become locals 0 and 1; "the top and a local" pushes b first, which leaves a on top and b
      // readable as local 0, keeping a as the left operand.
      std::vector<std::pair<std::string, std::vector<Instruction>>> shapes = {
          {"on the stack", {a, b, I(op), I(Halt)}},
          {"two locals", {a, b, I(WordPFP, 0), I(Load), I(WordPFP, 1), I(Load), I(op), I(Halt)}},
          {"the top and a local", {b, a, I(WordPFP, 0), I(Load), I(op), I(Halt)}},
      };
      // A constant shape writes b straight into the instruction stream after the left operand, so
      // it exists only when b is a numeric literal.
      if (isConstant(b)) {
        shapes.push_back({"a constant", {a, b, I(op), I(Halt)}});
        // Here a is both pushed and read back as local 0, so the left operand comes from a local
        // and the right one from the instruction stream.
        shapes.push_back({"a local and a constant", {a, I(WordPFP, 0), I(Load), b, I(op), I(Halt)}});
      }
      // Results stored: into a local of each number type through Save; Pop,
      // and into cells found by address (a global, a string global, nothing).
      for (const Instruction& target : {I(CInt, 0), F(0)}) {
        // a, b and the target fill locals 0 to 2; WordPFP 2 pushes the target's address before the
        // operands are loaded, so Save finds the result on top with that address beneath it.
        shapes.push_back({"two locals stored to a local",
                          {a, b, target, I(WordPFP, 2), I(WordPFP, 0), I(Load), I(WordPFP, 1), I(Load), I(op),
                           I(Save), I(Pop), I(Halt)}});
        // With a constant right operand only a and the target are pushed, so the target is local 1
        // here.
        if (isConstant(b))
          shapes.push_back({"a local and a constant stored to a local",
                            {a, target, I(WordPFP, 1), I(WordPFP, 0), I(Load), b, I(op), I(Save), I(Pop), I(Halt)}});
      }
      // 2 and 4 lie in the global block runWith sets up, 4 being its string entry, and 77 lies
      // past that block.
      for (int32_t address : {kSlot0 + 1, 2, 4, 77}) {
        // b fills local 0 and a float 0 fills local 1; the address sits beneath a and the loaded
        // b, so Save writes the result to that address.
        shapes.push_back({"the top and a local stored",
                          {b, F(0), I(CInt, address), a, I(WordPFP, 0), I(Load), I(op), I(Save), I(Pop), I(Halt)}});
        if (isConstant(b))
          shapes.push_back({"a constant stored", {I(CInt, 0), I(CInt, address), a, b, I(op), I(Save), I(Pop), I(Halt)}});
      }
      if (isComparison(op)) {
        // Both conditional jumps are tried, because a fused compare-and-jump has to branch the
        // same way whether it tests for zero or for non-zero.
        for (Opcode jump : {JmpZ, JmpNZ}) {
          // Each jumps to the last two instructions when taken.
          auto branch = [&](std::vector<Instruction> head) {
            int32_t taken = int32_t(head.size()) + 3;
            // The path that does not jump pushes 100 before it halts, and the taken jump lands
            // past that push, so the final stack records which way each mode branched.
            head.insert(head.end(), {I(op), I(jump, taken), I(CInt, 100), I(Halt), I(CInt, 200), I(Halt)});
            return head;
          };
          std::string on = jump == JmpZ ? " jump if zero" : " jump if not zero";
          shapes.push_back({"compare" + on, branch({a, b})});
          shapes.push_back({"two locals" + on, branch({a, b, I(WordPFP, 0), I(Load), I(WordPFP, 1), I(Load)})});
          if (isConstant(b)) shapes.push_back({"a local and a constant" + on, branch({a, I(WordPFP, 0), I(Load), b})});
          // A loop's step before its test: of another local, or of the
          // compared one (which need not be an integer).
          shapes.push_back({"a step, then two locals" + on,
                            branch({a, b, I(CInt, 5), I(WordPFP, 2), I(IncB), I(Pop), I(WordPFP, 0), I(Load),
                                    I(WordPFP, 1), I(Load)})});
          // The compared local is stepped just before it is read, so a fused loop test has to see
          // the stepped value, not one read before the step.
          shapes.push_back({"a step of the compared local, then two locals" + on,
                            branch({a, b, I(WordPFP, 0), I(DecA), I(Pop), I(WordPFP, 0), I(Load), I(WordPFP, 1),
                                    I(Load)})});
          // Here a is local 0 and is stepped by IncB before it is compared with the constant b.
          if (isConstant(b))
            shapes.push_back({"a step, then a local and a constant" + on,
                              branch({a, I(WordPFP, 0), I(IncB), I(Pop), I(WordPFP, 0), I(Load), b})});
        }
      }
      for (const auto& [shape, code] : shapes) {
        // The name adds the opcode numbers of a and b and a's integer operand, so failures of
        // different pairs in the same shape can be told apart.
        std::string name = std::string(opcodeName(op)) + " " + shape + " of " + std::to_string(a.opcode) + "/" +
                           std::to_string(b.opcode) + " " + std::to_string(a.operand.i);
        // As in the case table, HandlersOnly supplies the expected outcome for each generated
        // program.
        Outcome reference = runWith(Machine::Dispatch::HandlersOnly, code);
        for (Machine::Dispatch mode : {Machine::Dispatch::Plain, Machine::Dispatch::Fused}) {
          Outcome fast = runWith(mode, code);
          EXPECT_EQ(fast.ok, reference.ok) << name << " mode " << int(mode);
          EXPECT_EQ(fast.stack, reference.stack) << name << " mode " << int(mode);
          EXPECT_EQ(fast.result, reference.result) << name << " mode " << int(mode);
          EXPECT_EQ(fast.messages, reference.messages) << name << " mode " << int(mode);
        }
      }
    }
  }
}

// The element sequence that starts at index 0 contains a second sequence, CInt 4, Add, Load, that
// starts at index 2; each start gets a fused code of its own, while the Load at index 1 keeps its
// plain handler.
TEST(Fusion, MarksOnlyTheFirstInstruction) {
  std::vector<Instruction> code = {I(WordPFP, 2), I(Load), I(CInt, 4), I(Add), I(Load), I(Halt)};
  fuseInstructions(code);
  EXPECT_EQ(code[0].exec, FuseLocalElement);
  EXPECT_EQ(code[1].exec, Load);  // a jump here runs the plain instructions
  EXPECT_EQ(code[2].exec, FuseConstAddLoad);
  EXPECT_EQ(code[5].exec, Halt);
  // Fusion replaces exec only; the opcode stays as written.
  EXPECT_EQ(code[0].opcode, WordPFP);
}

// The builtin bound to number 1 requests the close from within the run itself; the run still
// counts as a success, and the loop after the call never starts.
TEST(Fusion, FusedCodeStopsWhenTheHaltFlagIsSet) {
  // A close request sets the halt flag from another thread; the loop reads it
  // between dispatches, fused or not.
  RecordingHost host;
  Machine machine(&host);
  // The bound function ignores all its arguments and only calls requestClose.
  machine.builtins().bind(1, [](Machine& m, Value&, int, Value*) { m.requestClose(); }, 0);
  AppletImage image;
  image.code = {I(LibraryCall, 1), I(CInt, 0), I(WordPFP, 0), I(Load), I(CInt, 5), I(LT), I(JmpNZ, 1), I(Halt)};
  EXPECT_TRUE(machine.runImage(image, u"t"));
  EXPECT_TRUE(machine.closePending);
  // The single value is whatever the call left; had CInt 0 at index 1 run, there would be two.
  EXPECT_EQ(machine.stack().size(), 1u);  // stopped right after the call
}

TEST(Fusion, ALoopWithoutCallsStopsWhenTheHaltFlagIsSetFromAnotherThread) {
  // The flag is read at backward jumps and calls, so loops that call
  // nothing still stop (a missed read would hang this test).
  std::vector<std::vector<Instruction>> loops = {
      {I(Jmp, 0)},
      {I(CInt, 0), I(WordPFP, 0), I(IncB), I(Pop), I(WordPFP, 0), I(Load), I(CInt, -1), I(NEq), I(JmpNZ, 1), I(Halt)},
      {I(DirectCall, 3), I(Pop), I(Jmp, 0), I(Link, 0), I(SetRet0), I(UnLink), I(Ret, 0)},
      {I(CInt, 1), I(JmpNZ, 0)},
  };
  // Each loop runs in all three modes; three of them have no exit, and the counter loop only ends
  // at -1 while counting up from 0, so each run has to end through the close request.
  for (const auto& loop : loops) {
    for (auto mode : {Machine::Dispatch::Fused, Machine::Dispatch::Plain, Machine::Dispatch::HandlersOnly}) {
      RecordingHost host;
      Machine machine(&host);
      machine.dispatch = mode;
      AppletImage image;
      image.code = loop;
      // The run clears the flag as it starts, so the request is repeated
      // until the run has ended.
      std::atomic<bool> ended{false};
      // The closer thread starts before runImage and keeps requesting a close, sleeping a
      // millisecond between requests, until the main thread sets ended.
      std::thread closer([&] {
        while (!ended) {
          machine.requestClose();
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
      // The return value is not checked here; only closePending is asserted after the run.
      machine.runImage(image, u"t");
      // ended is atomic because the closer thread reads it while this thread writes it.
      ended = true;
      // The thread holds machine by reference, so it has to be joined before machine goes out of
      // scope at the end of this iteration.
      closer.join();
      // closePending is still set after runImage returns, which shows that the run ended through a
      // close request.
      EXPECT_TRUE(machine.closePending);
    }
  }
}

}  // namespace
}  // namespace vantic
