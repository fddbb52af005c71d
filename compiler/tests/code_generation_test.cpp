// The code the compiler emits where its exact form matters: the calling
// convention, constant folding, conversions only where types differ, global
// addresses, built-in and library call operands.
#include <gtest/gtest.h>

#include <string>

#include "compiler/tests/applet_runner.h"
#include "vm/call_operand.h"
#include "vm/line_table.h"
#include "vm/number_text.h"
#include "vm/ref_string.h"

namespace vantic::compiler::testing {
namespace {

// The instructions from `from` on (to the end, or `count` of them), as
// "Opcode operand" lines.
std::string listing(const AppletImage& image, size_t from, size_t count = SIZE_MAX) {
  std::string out;
  // With count at SIZE_MAX the listing runs to the end; a `from` past the end gives an empty
  // string.
  for (size_t i = from; i < image.code.size() && i - from < count; ++i) {
    const Instruction& in = image.code[i];
    out += opcodeName(in.opcode);
    // A CFloat operand prints through formatFloat (1.0 shows as "1."); other opcodes with a
    // four-byte operand print it as an integer, and the rest print no operand.
    if (in.opcode == CFloat) out += " " + utf8FromUtf16(formatFloat(in.operand.d));
    else if (operandSize(in.opcode) == 4) out += " " + std::to_string(in.operand.i);
    out += "\n";
  }
  return out;
}

AppletImage build(const std::string& source, MemoryFiles* files = nullptr) {
  CompileResult result = compileSource(source, files);
  // A failed compile fails the test, but the image is returned all the same.
  EXPECT_TRUE(result.ok) << result.error.line << ": " << utf8FromUtf16(result.error.text);
  return std::move(result.image);
}

// Index of the n-th Link (each function starts with one).
size_t functionStart(const AppletImage& image, int n) {
  for (size_t i = 0; i < image.code.size(); ++i) {
    // n counts from zero, so n = 1 finds the second Link; with fewer Links the result is
    // code.size().
    if (image.code[i].opcode == Link && n-- == 0) return i;
  }
  return image.code.size();
}

TEST(CodeGeneration, FollowsTheCallingConvention) {
  AppletImage image = build(
      "int add(int a, int b) {\n"
      "  int t = a + b;\n"
      "  return t;\n"
      "}\n"
      "void main() { add(1, 2); }\n");
  // Instructions 0 to 2 call main and halt. add takes the 12 instructions from index 3 to 14, so
  // main's Link sits at 15.
  EXPECT_EQ(listing(image, 0, 3), "DirectCall 15\nPop\nHalt\n");
  EXPECT_EQ(listing(image, 3),
            // add: arguments in slots 0 and 1, return address 2, frame 3,
            // the local t in slot 4.
            "Link 2\n"
            "WordPFP 0\nLoad\nWordPFP 1\nLoad\nAdd\n"
            "WordPFP 4\nLoad\nSetRet 1\n"
            "Pop\nUnLink\nRet 2\n"
            // main: push the arguments, call, drop the unused result.
            "Link 0\n"
            "CInt 1\nCInt 2\nDirectCall 3\nPop\n"
            "SetRet0\nUnLink\nRet 0\n");
}

TEST(CodeGeneration, CallsToFunctionsDefinedLaterArePatched) {
  AppletImage image = build("int later();\nvoid main() { later(); }\nint later() { return 7; }\n");
  size_t later = functionStart(image, 1);
  // The instruction after main's Link is the call, and its target must be the start of later,
  // which is compiled after main.
  EXPECT_EQ(listing(image, functionStart(image, 0) + 1, 1), "DirectCall " + std::to_string(later) + "\n");
  RunOutcome run = runImage(std::move(image));
  EXPECT_TRUE(run.succeeded);
}

TEST(CodeGeneration, JumpTargetsCountFromTheFunctionsLink) {
  AppletImage image = build(
      "void first() {}\n"
      "void main() {\n"
      "  int i = 0;\n"
      "  while (i < 3) i++;\n"
      "}\n");
  size_t link = functionStart(image, 1);
  // With no parameters, slot 0 holds the return address and slot 1 the frame, so i is slot 2.
  // Targets count from this Link: the body is at 3, the test at 6, and JmpNZ sits at 10.
  EXPECT_EQ(listing(image, link),
            "Link 0\n"
            "CInt 0\n"
            "Jmp 6\n"                     // to the test at the bottom
            "WordPFP 2\nIncB\nPop\n"      // body at 3
            "WordPFP 2\nLoad\nCInt 3\nLT\n"
            "JmpNZ 3\n"                   // back to the body
            "SetRet0\nPop\nUnLink\nRet 0\n");
}

TEST(CodeGeneration, ConstantsAreFolded) {
  AppletImage image = build(
      "int g;\n"
      "string s = \"n=\" + (6 * 7) + \" \" + 2.5 / 2;\n"
      "void main() {\n"
      "  g = (2 + 3) * 4 - (1 << 3) % 5 + -(-2) + ~0 + (10 > 3) + !7;\n"
      "  if (3 > 4 || 0) g = 1;\n"
      "}\n");
  // The assignment folds as 20 - 8 % 5 = 17, then + 2 = 19, + ~0 (-1) = 18, + 1 = 19, + !7 (0) =
  // 19. The Jmp at index 5 lands on SetRet0 at index 10, past the branch.
  EXPECT_EQ(listing(image, functionStart(image, 0)),
            "Link 0\n"
            "CInt 1\nCInt 19\nSave\nPop\n"
            "Jmp 10\n"  // the condition is constant false: the branch is jumped over
            "CInt 1\nCInt 1\nSave\nPop\n"
            "SetRet0\nUnLink\nRet 0\n");
  ASSERT_EQ(image.globals.size(), 1u);
  // s is the second field of the one global block, after g; 6 * 7 and 2.5 / 2 fold to 42 and 1.25.
  EXPECT_EQ(utf8FromUtf16(image.globals[0].initialisers.at(1).value.textView()), "n=42 1.25");
}

TEST(CodeGeneration, OperationsThatWarnAtRunTimeAreNotFolded) {
  AppletImage image = build("void main() {\n  con_write_line(\"a\" - 1);\n  con_write_line(1.5 % 2);\n}\n");
  std::string code = listing(image, functionStart(image, 0));
  // Sub and Mod stay in the code so that their warnings are raised when the program runs.
  EXPECT_NE(code.find("Sub\n"), std::string::npos);
  EXPECT_NE(code.find("Mod\n"), std::string::npos);
  RunOutcome run = runImage(std::move(image));
  // Each warning names its line from the applet's line table.
  EXPECT_EQ(run.messages, (std::vector<std::string>{"Attempt to subtract string\nmain.vn:2, in function main",
                                                    "Attempt to mod float\nmain.vn:3, in function main"}));
  EXPECT_EQ(run.console, "a\n1.5\n");
}

TEST(CodeGeneration, ConvertsOnlyWhereTypesDiffer) {
  AppletImage image = build(
      "float scale(float x) { return x; }\n"
      "void main() {\n"
      "  int i = 2;\n"
      "  float f = 1;\n"
      "  scale(f);\n"
      "  scale(i);\n"
      "  scale(3);\n"
      "  str_left(\"abc\", i);\n"
      "  str_left(\"abc\", f);\n"
      "}\n");
  // i sits in slot 2 and f in slot 3. DirectCall 3 targets scale's Link. The built-in operand
  // 131168 is 2 × 65536 + 96: the argument count above row 96.
  EXPECT_EQ(listing(image, functionStart(image, 1)),
            "Link 0\n"
            "CInt 2\n"
            "CFloat 1.\n"                                  // converted while compiling
            "WordPFP 3\nLoad\nDirectCall 3\nPop\n"         // float to float: as it is
            "WordPFP 2\nLoad\nToFloat\nDirectCall 3\nPop\n"
            "CFloat 3.\nDirectCall 3\nPop\n"
            "CString 0\nWordPFP 2\nLoad\nLibraryCall 131168\nPop\n"  // row 96, 2 arguments
            "CString 0\nWordPFP 3\nLoad\nToInt\nLibraryCall 131168\nPop\n"
            "SetRet0\nPopN 2\nUnLink\nRet 0\n");
}

TEST(CodeGeneration, LocalsStartWithTheirTypesZero) {
  AppletImage image = build(
      "struct P { int x; string s; };\n"
      "void main() {\n"
      "  int i; char c; float f; string s; int a[3]; P p[2];\n"
      "}\n");
  // The 11 popped slots are i, c, f, s, three for a, and two fields for each of p's two elements.
  EXPECT_EQ(listing(image, functionStart(image, 0)),
            "Link 0\n"
            "CInt 0\nCChar 0\nCFloat 0.\nCString 0\n"
            "CInt 0\nDupTop 2\n"
            "CInt 0\nCString 0\nCInt 2\nDupTopBlock 1\n"
            "SetRet0\nPopN 11\nUnLink\nRet 0\n");
}

TEST(CodeGeneration, GlobalsAreAddressedInBlockOrderFromOne) {
  AppletImage image = build(
      "struct P { int x; string s; };\n"
      "int a;\n"
      "float b[3];\n"
      "P c[2];\n"
      "char d = 'z';\n"
      "P e;\n"
      "void main() { a = 1; b[2] = 1; c[1].s = 1; d = 1; e.s = 1; }\n");
  std::string code = listing(image, functionStart(image, 0));
  // The addresses are: a at 1; b at 2 to 4, so b[2] at 4; c's four slots at 5 to 8, so c[1].s at
  // 8; d at 9; e at 10 and 11, so e.s at 11.
  for (const char* address : {"CInt 1\n", "CInt 4\n", "CInt 8\n", "CInt 9\n", "CInt 11\n"}) {
    EXPECT_NE(code.find(address), std::string::npos) << address;
  }
  ASSERT_EQ(image.globals.size(), 4u);
  auto shape = [](const GlobalBlock& b) {
    std::string types;
    // Each field type indexes "icfs", which gives the letters used below.
    for (uint8_t t : b.fieldTypes) types += "icfs"[t];
    return std::to_string(b.fields) + "x" + std::to_string(b.elements) + " " + types;
  };
  EXPECT_EQ(shape(image.globals[0]), "1x1 i");
  EXPECT_EQ(shape(image.globals[1]), "1x3 f");
  EXPECT_EQ(shape(image.globals[2]), "2x2 is");
  EXPECT_EQ(shape(image.globals[3]), "3x1 cis");  // d and e share one block
  ASSERT_EQ(image.globals[3].initialisers.size(), 1u);
  // d's initial value keeps the char type of its field.
  EXPECT_EQ(image.globals[3].initialisers[0].value.type(), vtChar);
}

TEST(CodeGeneration, GlobalInitialisersKeepTheFieldTypes) {
  AppletImage image = build(
      "struct P { float x; string s; };\n"
      "P points[3] = {{1, 2}, {}, {3}};\n"
      "void main() {}\n");
  const GlobalBlock& b = image.globals.at(0);
  // Three elements with two fields each make 6 slots. The empty braces still count as 2, since a
  // value follows them, and only the last s is left out: 6 - 1 = 5.
  ASSERT_EQ(b.initialisers.size(), 5u);  // the tail after the last given value is left out
  std::string values;
  for (const GlobalInitialiser& init : b.initialisers) {
    values += std::to_string(init.type) + ":" + utf8FromUtf16(Value(init.value).asString().view());
    Value v = init.value;
    convertTo(v, vtString);
    values += utf8FromUtf16(v.textView()) + " ";
  }
  EXPECT_EQ(values, "2:1. 3:22 2:0. 3: 2:3. ");
}

TEST(CodeGeneration, BuiltinsAreCalledByTheirCatalogRow) {
  AppletImage image = build("void main() { con_write_line(\"x\"); mem_free(mem_alloc(2)); }\n");
  EXPECT_EQ(listing(image, functionStart(image, 0)),
            "Link 0\n"
            "CString 0\nLibraryCall 65537\nPop\n"                     // row 1, 1 argument
            "CInt 2\nLibraryCall 65719\nLibraryCall 65720\nPop\n"    // rows 183 and 184
            "SetRet0\nUnLink\nRet 0\n");
}

TEST(CodeGeneration, LibraryFunctionsAreNumberedAsTheLibraryLineSays) {
  AppletImage image = build(
      "int lib_add(int a, int b);\n"
      "string lib_name();\n"
      "float other_half(float x);\n"
      "#library \"libsample.so\" lib_add lib_name=5\n"
      "#library \"libother.so\" other_half\n"
      "void main() { lib_add(1, 2.5); lib_name(); other_half(3); }\n");
  ASSERT_EQ(image.libraries.size(), 3u);
  // Library 0 stands for the built-ins, so the libraries named in #library lines start at index 1.
  EXPECT_FALSE(image.libraries[0].name.empty());  // stands for the built-ins; never loaded
  EXPECT_EQ(utf8FromUtf16(image.libraries[1].name), "libsample.so");
  EXPECT_EQ(utf8FromUtf16(image.libraries[2].name), "libother.so");
  // lib_add has no number, so it keeps 0, while lib_name is 5. The argument 2.5 for the int
  // parameter is converted while compiling, which gives CInt 2.
  EXPECT_EQ(listing(image, functionStart(image, 0)),
            "Link 0\n"
            "CInt 1\nCInt 2\nLibraryCall " + std::to_string(packCallOperand(1, 2, 0)) + "\nPop\n" +
            "LibraryCall " + std::to_string(packCallOperand(1, 0, 5)) + "\nPop\n" +
            "CFloat 3.\nLibraryCall " + std::to_string(packCallOperand(2, 1, 0)) + "\nPop\n" +
            "SetRet0\nUnLink\nRet 0\n");
}

TEST(CodeGeneration, ResourcesAndWindowModeGoIntoTheApplet) {
  MemoryFiles files;
  files.add("/virtual/art/logo.bin", std::string("\x01\x02\x03", 3));
  AppletImage image = build("#resource 12 \"art/logo.bin\"\n#window 3\nvoid main() {}\n", &files);
  // The #window line sets the header's window mode.
  EXPECT_EQ(image.header.windowMode, 3);
  // The program's resource first, then the line table the compiler adds.
  ASSERT_EQ(image.resources.size(), 2u);
  // The resource path "art/logo.bin" resolves beside /virtual/main.vn.
  EXPECT_EQ(image.resources[0].id, 12);
  EXPECT_EQ(image.resources[0].data, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(image.resources[1].id, kLineTableResourceId);
}

TEST(CodeGeneration, ShortCircuitConditionsJumpWithoutMaterialisingValues) {
  AppletImage image = build("int a; int b;\nvoid main() { if (a && !b) a = 2; }\n");
  // a and b are globals 1 and 2. !b becomes JmpNZ, with no negation instruction, and both jumps
  // land on SetRet0 at index 11.
  EXPECT_EQ(listing(image, functionStart(image, 0)),
            "Link 0\n"
            "CInt 1\nLoad\nJmpZ 11\n"
            "CInt 2\nLoad\nJmpNZ 11\n"
            "CInt 1\nCInt 2\nSave\nPop\n"
            "SetRet0\nUnLink\nRet 0\n");
}

}  // namespace
}  // namespace vantic::compiler::testing
