/*
 * Checks the data opcodes one case at a time: constants and conversions, arithmetic with its
 * wrapping and promotion, the warnings unsupported types raise, comparisons and bit operations,
 * and loads and saves through a stack address. Each table case runs on a fresh Machine with Halt
 * appended, then the top value, rendered by describe, and the host's messages are compared. A last
 * test traces how appending to a string variable reuses its text.
 */
#include <gtest/gtest.h>

#include "machine_fixture.h"
#include "vm/number_text.h"

namespace vantic {
namespace {

using testing::F;
using testing::I;
using testing::MachineTest;
using testing::runtimeError;

// "i:5", "c:65", "f:3.5", "s:abc": a value's type and payload in one text.
std::string describe(const Value& v) {
  // Floats go through formatFloat, so 65.0 reads "f:65."; any other type shows its numeric type
  // code and int payload, as "t6:1" does.
  switch (v.type()) {
    case vtInt: return "i:" + std::to_string(v.asInt());
    case vtChar: return "c:" + std::to_string(v.asChar());
    case vtFloat: return "f:" + utf8FromUtf16(formatFloat(v.asFloat()));
    case vtString: return "s:" + utf8FromUtf16(v.textView());
    default: return "t" + std::to_string(int(v.type())) + ":" + std::to_string(v.asInt());
  }
}

// Shorthand pushing string constant k from the image's string table.
Instruction S(int32_t k) { return I(CString, k); }

// The expected top of stack, in describe's form, and, when set, the text of the single warning the
// run must show.
struct OpCase {
  const char* name;
  std::vector<Instruction> code;  // Halt is appended
  const char* top;
  const char* warning = nullptr;
};

class DataOpcodes : public MachineTest {
 protected:
  // String indexes used by the tables: 0 "a", 1 "abc", 2 "abd", 3 "b", 4 "5", 5 the empty text, 6
  // "x". A run must still succeed when it warns.
  void check(const std::vector<OpCase>& cases) {
    for (const OpCase& c : cases) {
      Machine fresh(&host);
      host.shown.clear();
      AppletImage image;
      image.code = c.code;
      image.code.push_back(I(Halt));
      image.strings = {u"a", u"abc", u"abd", u"b", u"5", u"", u"x"};
      EXPECT_TRUE(fresh.runImage(image, u"t")) << c.name;
      ASSERT_FALSE(fresh.stack().empty()) << c.name;
      EXPECT_EQ(describe(fresh.stack().back()), c.top) << c.name;
      if (c.warning) {
        ASSERT_EQ(host.shown.size(), 1u) << c.name;
        EXPECT_EQ(utf8FromUtf16(host.shown[0].text), c.warning) << c.name;
        EXPECT_EQ(host.shown[0].caption, u"Vantic Runtime");
      } else {
        EXPECT_TRUE(host.shown.empty()) << c.name;
      }
    }
  }
};

// CChar and ToChar keep the low 16 bits, so 0x10041 and 65601 both give 65; ToString of 0.05 takes
// formatFloat's exponent form.
TEST_F(DataOpcodes, ConstantsAndConversions) {
  check({
      {"CInt", {I(CInt, -9)}, "i:-9"},
      {"CChar keeps 16 bits", {I(CChar, 0x10041)}, "c:65"},
      {"CFloat", {F(2.25)}, "f:2.25"},
      {"CString", {S(1)}, "s:abc"},
      {"ToInt of text", {S(4), I(ToInt)}, "i:5"},
      {"ToChar of int", {I(CInt, 65601), I(ToChar)}, "c:65"},
      {"ToFloat of char", {I(CChar, 65), I(ToFloat)}, "f:65."},
      {"ToString of float", {F(0.05), I(ToString)}, "s:5.e-002"},
  });
}

// Division by zero leaves the left operand and mod by zero gives 0, with no error; int division
// truncates toward zero, so -7 / 2 is -3 and -7 mod 2 is -1. Char arithmetic is unsigned 16-bit:
// 0xFFFF + 2 wraps to 1. A char meeting an int becomes an int.
TEST_F(DataOpcodes, Arithmetic) {
  check({
      {"7 / 0", {I(CInt, 7), I(CInt, 0), I(Div)}, "i:7"},
      {"7 mod 0", {I(CInt, 7), I(CInt, 0), I(Mod)}, "i:0"},
      {"7.5 / 0.0", {F(7.5), F(0.0), I(Div)}, "f:7.5"},
      {"-7 / 2", {I(CInt, -7), I(CInt, 2), I(Div)}, "i:-3"},
      {"-7 mod 2", {I(CInt, -7), I(CInt, 2), I(Mod)}, "i:-1"},
      {"int wraps", {I(CInt, INT32_MAX), I(CInt, 1), I(Add)}, "i:-2147483648"},
      {"int mult wraps", {I(CInt, 65536), I(CInt, 65536), I(Mult)}, "i:0"},
      {"char wraps", {I(CChar, 0xFFFF), I(CChar, 2), I(Add)}, "c:1"},
      {"char divides unsigned", {I(CChar, 0xFFFF), I(CChar, 2), I(Div)}, "c:32767"},
      {"char minus", {I(CChar, 1), I(CChar, 2), I(Sub)}, "c:65535"},
      {"string plus int", {S(0), I(CInt, 1), I(Add)}, "s:a1"},
      {"int plus string", {I(CInt, 1), S(0), I(Add)}, "s:1a"},
      {"int plus float", {I(CInt, 1), F(2.5), I(Add)}, "f:3.5"},
      {"char plus int", {I(CChar, 'A'), I(CInt, 1), I(Add)}, "i:66"},
      {"empty plus x", {S(5), S(6), I(Add)}, "s:x"},
      {"x plus empty", {S(6), S(5), I(Add)}, "s:x"},
      {"float minus", {F(1.0), F(0.25), I(Sub)}, "f:0.75"},
      {"neg int", {I(CInt, 5), I(Neg)}, "i:-5"},
      {"neg min int wraps", {I(CInt, INT32_MIN), I(Neg)}, "i:-2147483648"},
      {"neg char", {I(CChar, 1), I(Neg)}, "c:65535"},
      {"neg float", {F(2.0), I(Neg)}, "f:-2."},
  });
}

// Each unsupported pairing shows one warning and keeps the left operand; mod of strings reuses the
// divide text. The last case pushes two return addresses through DirectCall and subtracts them
// with no warning.
TEST_F(DataOpcodes, WarningsLeaveTheLeftOperand) {
  check({
      {"mod float", {F(1.5), F(2.0), I(Mod)}, "f:1.5", "Attempt to mod float"},
      {"sub string", {S(1), I(CInt, 1), I(Sub)}, "s:abc", "Attempt to subtract string"},
      {"mult string", {S(1), S(0), I(Mult)}, "s:abc", "Attempt to multiply string"},
      {"div string", {S(1), S(0), I(Div)}, "s:abc", "Attempt to divide string"},
      {"mod string", {S(1), S(0), I(Mod)}, "s:abc", "Attempt to divide string"},
      {"neg string", {S(1), I(Neg)}, "s:abc", "Attempt to negate string"},
      {"and floats", {F(1.0), F(1.0), I(BAnd)}, "f:1.", "Attempt to&floats"},
      {"or floats", {F(1.0), F(1.0), I(BOr)}, "f:1.", "Attempt to|floats"},
      {"xor floats", {F(1.0), F(1.0), I(Xor)}, "f:1.", "Attempt to^floats"},
      {"shl floats", {F(1.0), F(1.0), I(SL)}, "f:1.", "Attempt to<<floats"},
      {"shr floats", {F(1.0), F(1.0), I(SR)}, "f:1.", "Attempt to>>floats"},
      {"not float", {F(1.0), I(BNot)}, "f:1.", "Attempt to ~ float"},
      {"and strings", {S(0), S(0), I(BAnd)}, "s:a", "Attempt to&strings"},
      {"or strings", {S(0), S(0), I(BOr)}, "s:a", "Attempt to|strings"},
      {"xor strings", {S(0), S(0), I(Xor)}, "s:a", "Attempt to^strings"},
      {"shl strings", {S(0), S(0), I(SL)}, "s:a", "Attempt to<<strings"},
      {"shr strings", {S(0), S(0), I(SR)}, "s:a", "Attempt to>>strings"},
      {"not string", {S(0), I(BNot)}, "s:a", "Attempt to ~ string"},
      {"other types silently", {I(DirectCall, 1), I(DirectCall, 2), I(Sub)}, "t6:1"},
  });
}

// Eq promotes, so 5 equals "5" and 1 equals 1.0. A shift stays char only when both sides are
// chars: 'A' SL 12 gives the int 266240, while a char count gives 266240 masked to 16 bits, 4096.
// Char SR fills with zeros, int SR keeps the sign, and a count of 33 acts as 1.
TEST_F(DataOpcodes, ComparisonsLogicAndBits) {
  check({
      {"5 == '5'", {I(CInt, 5), S(4), I(Eq)}, "i:1"},
      {"abc < abd", {S(1), S(2), I(LT)}, "i:1"},
      {"b > abc", {S(3), S(1), I(GT)}, "i:1"},
      {"2 <= 2", {I(CInt, 2), I(CInt, 2), I(LTE)}, "i:1"},
      {"1 >= 2", {I(CInt, 1), I(CInt, 2), I(GTE)}, "i:0"},
      {"1 != 1.0", {I(CInt, 1), F(1.0), I(NEq)}, "i:0"},
      {"not of text", {S(5), I(Not)}, "i:1"},
      {"and", {I(CInt, 3), S(0), I(And)}, "i:1"},
      {"or", {I(CInt, 0), F(0.0), I(Or)}, "i:0"},
      {"-8 SR 1", {I(CInt, -8), I(CInt, 1), I(SR)}, "i:-4"},
      {"A SL 12", {I(CChar, 'A'), I(CInt, 12), I(SL)}, "i:266240"},
      {"char A SL char 12", {I(CChar, 'A'), I(CChar, 12), I(SL)}, "c:4096"},
      {"char 1 SL 16", {I(CChar, 1), I(CChar, 16), I(SL)}, "c:0"},
      {"char SR fills zeros", {I(CChar, 0x8000), I(CChar, 15), I(SR)}, "c:1"},
      {"shift count masked", {I(CInt, 1), I(CInt, 33), I(SL)}, "i:2"},
      {"bnot int", {I(CInt, 0), I(BNot)}, "i:-1"},
      {"bnot char", {I(CChar, 0), I(BNot)}, "c:65535"},
      {"xor", {I(CInt, 6), I(CInt, 3), I(Xor)}, "i:5"},
  });
}

// Saving converts to the slot's existing type: 3.9 into an int slot truncates to 3, and 12 into a
// string slot becomes "12"; DecB wraps the char 0 to 65535, which the Pop exposes.
TEST_F(DataOpcodes, MemoryAccessKeepsTheVariablesType) {
  // Stack slot 0 is the "variable": an int, then a string.
  check({
      {"Save converts", {I(CInt, 0), I(CInt, 0x60000000), F(3.9), I(Save)}, "i:3"},
      {"Save into string", {S(5), I(CInt, 0x60000000), I(CInt, 12), I(Save)}, "s:12"},
      {"Load", {I(CInt, 41), I(CInt, 0x60000000), I(Load)}, "i:41"},
      {"IncA", {I(CInt, 5), I(CInt, 0x60000000), I(IncA)}, "i:6"},
      {"IncB keeps old", {I(CInt, 5), I(CInt, 0x60000000), I(IncB)}, "i:5"},
      {"DecA", {F(5.5), I(CInt, 0x60000000), I(DecA)}, "f:4.5"},
      {"DecB on char wraps", {I(CChar, 0), I(CInt, 0x60000000), I(DecB), I(Pop)}, "c:65535"},
      {"IncA string warns", {S(0), I(CInt, 0x60000000), I(IncA)}, "s:a", "Attempt to increment string"},
      {"DecB string warns", {S(0), I(CInt, 0x60000000), I(DecB)}, "s:a", "Attempt to decrement string"},
  });
}

// IncB writes 6 into slot 0, pushes the old 5 above it and leaves the new 6 in machine.result.
TEST_F(DataOpcodes, IncBLeavesNewValueInVariableAndResult) {
  ASSERT_TRUE(run({I(CInt, 5), I(CInt, 0x60000000), I(IncB), I(Halt)}));
  EXPECT_EQ(describe(stack()[0]), "i:6");
  EXPECT_EQ(describe(stack()[1]), "i:5");
  EXPECT_EQ(describe(machine.result), "i:6");
}

// Address 0 and an address with no block behind it fail; string indexes 3 and -1 lie outside the
// one-entry table and add a resource message first; INT32_MIN divided or modded by -1 fails
// instead of wrapping as Add does.
TEST_F(DataOpcodes, FailuresEndTheRunWithTheInstructionNumber) {
  struct Failure {
    const char* name;
    std::vector<Instruction> code;
    std::vector<std::u16string> messages;
  } cases[] = {
      {"Load from 0", {I(CInt, 1), I(CInt, 0), I(Load)}, {runtimeError(2, "Load")}},
      {"Save to nothing", {I(CInt, 99), I(CInt, 1), I(Save)}, {runtimeError(2, "Save")}},
      {"IncA of nothing", {I(CInt, 5), I(IncA)}, {runtimeError(1, "IncA")}},
      {"missing string", {I(CString, 3)}, {u"missing string resource", runtimeError(0, "CString")}},
      {"negative string index", {I(CString, -1)}, {u"missing string resource", runtimeError(0, "CString")}},
      {"min int / -1", {I(CInt, INT32_MIN), I(CInt, -1), I(Div)}, {runtimeError(2, "Div")}},
      {"min int mod -1", {I(CInt, INT32_MIN), I(CInt, -1), I(Mod)}, {runtimeError(2, "Mod")}},
      {"Add on empty stack", {I(CInt, 1), I(Add)}, {runtimeError(1, "Add")}},
      {"Not on empty stack", {I(Not)}, {runtimeError(0, "Not")}},
  };
  for (const Failure& c : cases) {
    Machine fresh(&host);
    host.shown.clear();
    AppletImage image;
    image.code = c.code;
    image.code.push_back(I(Halt));
    image.strings = {u"only"};
    EXPECT_FALSE(fresh.runImage(image, u"t")) << c.name;
    EXPECT_EQ(host.texts(), c.messages) << c.name;
  }
}

}  // namespace
}  // namespace vantic

namespace vantic {
namespace {

// `s = s + "x"` (and `s += "x"`, which compiles the same way): the address of
// s, a copy of s, the right operand, Add, Save. A text held only by the
// variable grows in place, so that a loop of appends stays linear; a text
// another variable shares is copied first.
TEST_F(DataOpcodes, AppendingToAVariableGrowsItsTextInPlace) {
  // Static so the lambda, which captures nothing, can record into it; cleared so a repeated run
  // starts empty.
  static std::vector<const StringRep*> seen;
  seen.clear();
  // Built-in 5 records which StringRep slot 0 holds after each append.
  machine.builtins().bind(5, [](Machine& m, Value&, int, Value*) { seen.push_back(m.stack()[0].stringRep()); }, 0);
  // One round: the address of s for Save, the address again plus Load for the copy, "x", Add,
  // Save; then Pop drops the value Save leaves, the built-in records, and the last Pop drops its
  // result.
  const std::vector<Instruction> append = {I(CInt, 0x60000000), I(CInt, 0x60000000), I(Load), S(1), I(Add),
                                           I(Save), I(Pop), I(LibraryCall, 5), I(Pop)};
  std::vector<Instruction> code = {S(0)};  // slot 0: s
  for (int round = 0; round < 4; ++round) code.insert(code.end(), append.begin(), append.end());
  code.push_back(I(Halt));
  ASSERT_TRUE(run(code, {u"a", u"x"}));
  EXPECT_EQ(describe(stack()[0]), "s:axxxx");
  ASSERT_EQ(seen.size(), 4u);
  // The first append copies the constant's text; the others reuse it.
  for (size_t i = 2; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[1]) << i;

  // Slot 1 shares the text of slot 0 (t = s): appending to s leaves t as it was.
  std::vector<Instruction> shared = {S(0), I(CInt, 0x60000000), I(Load)};
  // The round without its last two instructions: slot 1, loaded from slot 0, shares its text while
  // Add and Save run, and the Pop leaves [s, t].
  shared.insert(shared.end(), append.begin(), append.end() - 2);
  shared.push_back(I(Halt));
  ASSERT_TRUE(run(shared, {u"a", u"x"}));
  EXPECT_EQ(describe(stack()[0]), "s:ax");
  EXPECT_EQ(describe(stack()[1]), "s:a");
}

}  // namespace
}  // namespace vantic
