// Broken programs: each stops the build at its first error, with the message
// number, the file and the line of the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/messages.h"
#include "compiler/tests/applet_runner.h"
#include "vm/ref_string.h"

namespace vantic::compiler::testing {
namespace {

struct ExtraFile {
  std::string path;
  std::string text;
};

// One row of the table. The name becomes the test name, id and line are the expected error id and
// 1-based line, and file is where the error must be reported.
struct ErrorCase {
  const char* name;
  std::string source;
  int32_t id;
  int32_t line;
  // This default must equal the main path passed to compileSource in the test body, because most
  // rows fail in the main file itself.
  std::string file = "/p/main.vn";
  // These files are added to the in-memory store under their absolute paths. Includes resolve from
  // the including file's directory, so "part.vh" included from /p/main.vn becomes /p/part.vh, as
  // the MissingInclude row's message shows.
  std::vector<ExtraFile> extra = {};
  // When this is left empty, the text is checked against the bare message template instead, and
  // only when that template has no placeholder.
  std::string text = {};  // the full message, where a placeholder is filled
};

// This supplies the oversized inputs for the limit rows: a 70000-character string literal and a
// 300-character identifier.
std::string longText(size_t n, char c) { return std::string(n, c); }

// The table is a function-local static, so it is built once, on the first call, which happens when
// the suite registers its parameters.
const std::vector<ErrorCase>& cases() {
  static const std::vector<ErrorCase> table = {
      {"MissingSemicolon", "void main() {\n  int x = 1\n}\n", 2, 2, "/p/main.vn", {}, "expected token ;"},
      {"MissingSemicolonBeforeNextStatement", "void main() {\n  int x;\n  x = 1\n\n  x = 2;\n}\n", 2, 3, "/p/main.vn", {},
       "expected token ;"},
      {"MissingSemicolonInIncludedFile", "#include \"part.vh\"\nvoid main() {}\n", 2, 1, "/p/part.vh",
       {{"/p/part.vh", "int x\n"}}, "expected token ;"},
      {"MissingParenthesis", "void main() {\n  if (1 {\n  }\n}\n", 2, 2},
      {"UnknownDirective", "#pragma once\nvoid main() {}\n", 3, 1},
      {"CaseOutsideSwitch", "void main() {\n  case 1: ;\n}\n", 3, 2},
      {"StrayElse", "void main() {\n  else {}\n}\n", 3, 2},
      {"CodeBeforeFirstCase", "void main() {\n  switch (1) {\n    main();\n  }\n}\n", 3, 3},
      {"ArraySizeNotConstant", "int n = 3;\nint a[n];\nvoid main() {}\n", 4, 2},
      {"ArraySizeZero", "void main() {\n  int a[0];\n}\n", 4, 2},
      {"WindowModeOutOfRange", "#window 4\nvoid main() {}\n", 4, 1},
      {"IncludeWithoutFile", "#include\nvoid main() {}\n", 5, 1},
      {"LibraryWithoutName", "#library lib_add\nvoid main() {}\n", 6, 1},
      {"UnknownTypeName", "Widget w;\nvoid main() {}\n", 7, 1},
      {"UnknownStruct", "void main() {\n  struct Widget w;\n}\n", 7, 2},
      {"MissingName", "int = 5;\nvoid main() {}\n", 8, 1},
      {"MissingParameterName", "int f(int) { return 1; }\nvoid main() {}\n", 8, 1},
      {"NoMain", "int helper() { return 1; }\n", 9, 1},
      {"MainOnlyDeclared", "void main();\n\n", 9, 2},
      {"ParameterWithoutType", "int f(x) { return x; }\nvoid main() {}\n", 10, 1},
      {"FunctionBodyMissing", "int f()\n  return 1;\nvoid main() {}\n", 11, 2},
      {"ExpressionMissing", "void main() {\n  int x;\n  x = ;\n}\n", 12, 3},
      {"ReturnWithoutValue", "int f() {\n  return;\n}\nvoid main() {}\n", 12, 2},
      {"BreakOutside", "void main() {\n  break;\n}\n", 13, 2},
      {"ContinueInSwitchOnly", "void main() {\n  switch (1) {\n    case 1: continue;\n  }\n}\n", 14, 3},
      {"CaseNotConstant", "void main() {\n  int v = 2;\n  switch (v) {\n    case v: break;\n  }\n}\n", 15, 4},
      {"TwoDefaults", "void main() {\n  switch (1) {\n    default: break;\n    default: break;\n  }\n}\n", 16, 4},
      {"AssignToConstant", "void main() {\n  5 = 3;\n}\n", 17, 2},
      {"AssignToArray", "int a[2];\nint b[2];\nvoid main() {\n  a = b;\n}\n", 17, 4},
      {"StructFromInt", "struct P { int x; };\nvoid main() {\n  P p;\n  p = 1;\n}\n", 17, 4},
      {"IncrementConstant", "void main() {\n  5++;\n}\n", 18, 2},
      {"VoidResultUsed", "void f() {}\nvoid main() {\n  int x = f();\n}\n", 19, 3},
      {"BuiltinWithoutResultUsed", "void main() {\n  int x = con_clear();\n}\n", 19, 2},
      {"BuiltinAsValue", "void main() {\n  int x = con_clear;\n}\n", 19, 2},
      {"TooFewArguments", "int add(int a, int b) { return a + b; }\nvoid main() {\n  add(1);\n}\n", 20, 3},
      {"TooFewBuiltinArguments", "void main() {\n  str_left(\"abc\");\n}\n", 20, 2},
      {"DereferenceNumber", "void main() {\n  int x = *5;\n}\n", 21, 2},
      {"StructInArithmetic", "struct P { int x; };\nvoid main() {\n  P p;\n  int y = p + 1;\n}\n", 21, 4},
      {"ValueReturnedFromVoid", "void f() {\n  return 1;\n}\nvoid main() {}\n", 2, 2, "/p/main.vn", {}, "expected token ;"},
      {"IncludeTooDeep", "#include \"a.vh\"\nvoid main() {}\n", 22, 2, "/p/c.vh",
       {{"/p/a.vh", "#include \"b.vh\"\n"}, {"/p/b.vh", "#include \"c.vh\"\n"}, {"/p/c.vh", "\n#include \"d.vh\"\n"},
        {"/p/d.vh", "int x;\n"}}},
      {"StringTooLong", "void main() {\n  con_write(\"" + longText(70000, 'a') + "\");\n}\n", 23, 2},
      {"DefineWithoutName", "#define\nvoid main() {}\n", 24, 1},
      {"DefineWithParameters", "#define MAX(a, b) a\nvoid main() {}\n", 3, 1},
      {"IfdefWithoutName", "#ifdef\n#endif\nvoid main() {}\n", 25, 1},
      {"IfndefWithoutName", "#ifndef 5\n#endif\nvoid main() {}\n", 26, 1},
      {"ElseWithoutIf", "void main() {}\n#else\n", 27, 2},
      {"SecondElse", "#ifdef A\n#else\n#else\n#endif\nvoid main() {}\n", 27, 3},
      {"EndifWithoutIf", "void main() {}\n\n#endif\n", 28, 3},
      {"UnclosedBrace", "void main() {\n  int x;\n", 29, 3},
      {"UnclosedComment", "void main() {}\n/* never\nclosed\n", 29, 3},
      {"UnclosedIfdef", "#ifdef X\nvoid main() {}\n", 29, 3},
      {"IdentifierTooLong", "void main() {\n  int " + longText(300, 'x') + ";\n}\n", 30, 2},
      {"NumberTooLong", "void main() {\n  int x = 99999999999;\n}\n", 31, 2},
      {"StrayCharacter", "void main() {\n  int x = 1 @ 2;\n}\n", 32, 2},
      {"StringBrokenByLineEnd", "void main() {\n  con_write(\"abc\n\");\n}\n", 2, 2, "/p/main.vn", {}, "expected token \""},
      {"StringBrokenByCarriageReturn", "void main() {\r\n  con_write(\"abc);\r\n}\r\n", 2, 2, "/p/main.vn", {},
       "expected token \""},
      {"StringEndingInBackslash", "void main() {\n  con_write(\"abc\\\n\");\n}\n", 2, 2, "/p/main.vn", {},
       "expected token \""},
      {"StringAtEndOfText", "void main() {\n  con_write(\"abc", 2, 2, "/p/main.vn", {}, "expected token \""},
      {"CharacterBrokenByLineEnd", "void main() {\n  char c = 'a;\n}\n", 2, 2, "/p/main.vn", {}, "expected token '"},
      {"EmptyCharacterAtLineEnd", "void main() {\n  char c = '\n';\n}\n", 2, 2, "/p/main.vn", {}, "expected token '"},
      {"SkippedGroupEndingInBackslash", "#ifdef B\n\"\\", 29, 2},
      {"ConstantIndexPastTheEnd", "int a[4];\nvoid main() {\n  a[2147483647] = 1;\n}\n", 4, 3},
      {"ConstantIndexNegative", "void main() {\n  int a[4];\n  int x = a[-1];\n}\n", 4, 3},
      {"ConstantIndexInAField", "struct B { int s[3]; };\nB b;\nvoid main() {\n  b.s[3] = 0;\n}\n", 4, 4},
      {"BadEscape", "void main() {\n  con_write(\"\\q\");\n}\n", 32, 2},
      {"NumberGluedToName", "void main() {\n  int x = 12ab;\n}\n", 32, 2},
      {"EmptySource", "", 33, 1},
      {"MissingInclude", "\n#include \"nowhere.vh\"\nvoid main() {}\n", 34, 2, "/p/main.vn", {},
       "failed to open file \"/p/nowhere.vh\""},
      {"ExpectedComma", "int add(int a, int b) { return a + b; }\nvoid main() {\n  add(1 2);\n}\n", 36, 3},
      {"VoidVariable", "void x;\nvoid main() {}\n", 37, 1},
      {"DeclarationAsIfBody", "void main() {\n  if (1) int x = 2;\n}\n", 37, 2},
      {"DeclarationInSwitchBody", "void main() {\n  switch (1) {\n    case 1: int x;\n  }\n}\n", 37, 3},
      {"GlobalNotConstant", "int f() { return 1; }\nint g = f();\nvoid main() {}\n", 37, 2},
      {"TooManyInitialisers", "int a[2] = {1, 2, 3};\nvoid main() {}\n", 37, 1},
      {"ReturnTypeDiffers", "int f();\nfloat f() { return 1; }\nvoid main() {}\n", 37, 2},
      {"DoWithoutWhile", "void main() {\n  do {\n  } until (1);\n}\n", 38, 3},
      {"Undeclared", "void main() {\n  x = 1;\n}\n", 40, 2, "/p/main.vn", {}, "Undeclared identifier (x)"},
      {"UnknownField", "struct P { int x; };\nP p;\nvoid main() {\n  p.z = 1;\n}\n", 40, 4},
      {"TooManyArguments", "int one(int a) { return a; }\nvoid main() {\n  one(1, 2);\n}\n", 41, 3},
      {"TooManyBuiltinArguments", "void main() {\n  con_write(\"a\", \"b\");\n}\n", 41, 2},
      {"PrototypeNeverDefined", "int f(int a);\nvoid main() {\n  f(1);\n}\n", 44, 3, "/p/main.vn", {},
       "Function definition f is not found"},
      {"FunctionDefinedTwice", "int f() { return 1; }\nint f() { return 2; }\nvoid main() {}\n", 45, 2},
      {"BuiltinNameReused", "int str_length(string s) { return 0; }\nvoid main() {}\n", 45, 1},
      {"ParameterTypeDiffers", "int f(int a, int b);\nint f(int a, float b) { return a; }\nvoid main() {}\n", 46, 2,
       "/p/main.vn", {}, "Function f parameter 2 differs from its declaration"},
      {"ParameterCountDiffers", "int f(int a);\nint f(int a, int b) { return a; }\nvoid main() {}\n", 47, 2},
      {"ResourceWithoutFile", "#resource 10\nvoid main() {}\n", 49, 1},
      {"ResourceMissing", "#resource 10 \"pic.bmp\"\nvoid main() {}\n", 50, 1, "/p/main.vn", {},
       "Failed to find resource file </p/pic.bmp>"},
      {"ResourceIdZero", "#resource 0 \"pic.bmp\"\nvoid main() {}\n", 52, 1},
      {"ResourceIdNegative", "#resource -4 \"pic.bmp\"\nvoid main() {}\n", 52, 1},
      {"ResourceIdTwice", "#resource 7 \"a.bin\"\n#resource 7 \"b.bin\"\nvoid main() {}\n", 53, 2, "/p/main.vn",
       {{"/p/a.bin", "A"}, {"/p/b.bin", "B"}}},
      {"LibraryWithoutFunction", "#library \"libx.so\"\nvoid main() {}\n", 54, 1},
      {"LibraryFunctionUndeclared", "#library \"libx.so\" lib_add\nvoid main() {}\n", 55, 1},
      {"LibraryFunctionTakingAStructure", "struct P { int x; int y; };\nint lib_len(P p);\n#library \"libx.so\" lib_len\nvoid main() {}\n", 37, 3},
      {"LibraryFunctionAlreadyDefined", "int lib_one() { return 1; }\n#library \"libx.so\" lib_one\nvoid main() {}\n", 45, 2},
      {"CallOfUndeclaredFunction", "void main() {\n  helper(1);\n}\n", 55, 2},
      {"VariableCalled", "int count;\nvoid main() {\n  count(2);\n}\n", 58, 3},
      {"SwitchTooDeep",
       "void main() {\n" + [] {
         std::string s;
         for (int i = 0; i < 40; ++i) s += "switch (1) { default:\n";
         return s;
       }(), 59, 34},
      {"DeepParentheses", "void main() {\n  int x = " + std::string(5000, '(') + "1;\n}\n", 21, 2},
      {"DeepAssignmentChain", [] {
         std::string s = "void main() {\n  int x;\n  ";
         for (int i = 0; i < 5000; ++i) s += "x = ";
         return s + "1;\n}\n";
       }(), 21, 3},
      {"DeepConditionalChain", [] {
         std::string s = "void main() {\n  int x = ";
         for (int i = 0; i < 5000; ++i) s += "1 ? 2 : ";
         return s + "3;\n}\n";
       }(), 21, 2},
      {"DeepBlocks", "void main() {\n" + std::string(5000, '{') + "\n", 21, 2},
      {"DeepFunctionPointerParameters", [] {
         std::string s = "void f(";
         for (int i = 0; i < 5000; ++i) s += "int (*p)(";
         return s + "\n";
       }(), 21, 1},
      {"GlobalTwice", "int a;\nfloat a;\nvoid main() {}\n", 60, 2},
      {"FunctionNameAsVariable", "void f() {}\nint f;\nvoid main() {}\n", 60, 2},
      {"LocalTwice", "void main() {\n  int a;\n  string a;\n}\n", 61, 3},
      {"ParameterRedeclared", "void f(int a) {\n  int a;\n}\nvoid main() {}\n", 61, 2},
      {"ErrorInIncludedFile", "int ok;\n#include \"inc/part.vh\"\nvoid main() {}\n", 40, 3, "/p/inc/part.vh",
       {{"/p/inc/part.vh", "// part\nint f() {\n  return missing;\n}\n"}}},
  };
  // The static outlives every use: the instantiation copies the rows while the suite registers.
  return table;
}

// gtest calls this to print a parameter, so a failing row shows only its name instead of a source
// that can be 70000 characters long.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class BrokenProgram : public ::testing::TestWithParam<ErrorCase> {};

// Every row compiles from memory under the main path /p/main.vn, with its extra files loaded
// first.
TEST_P(BrokenProgram, StopsAtTheFirstError) {
  const ErrorCase& c = GetParam();
  MemoryFiles files;
  for (const ExtraFile& f : c.extra) files.add(f.path, f.text);
  CompileResult result = compileSource(c.source, &files, "/p/main.vn");
  // This stops the row if the program unexpectedly compiled, since the error fields would then be
  // meaningless.
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.error.id, c.id) << utf8FromUtf16(result.error.text);
  EXPECT_EQ(result.error.file, c.file);
  EXPECT_EQ(result.error.line, c.line);
  // A row's own text is compared in full. Otherwise the message must equal its template, but only
  // when the template has no '%'. A filled placeholder would never equal the template, so such
  // rows check only id, file and line.
  if (!c.text.empty()) {
    EXPECT_EQ(utf8FromUtf16(result.error.text), c.text);
  } else if (messageTemplate(c.id).find(u'%') == std::u16string_view::npos) {
    EXPECT_EQ(result.error.text, messageTemplate(c.id));
  }
}

// Rows are named by their name field, so each name must be unique and usable as a gtest name.
INSTANTIATE_TEST_SUITE_P(Table, BrokenProgram, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

// A missing main file fails with kMsgCannotOpen, and the message quotes the exact path it was
// given.
TEST(BuildErrors, AMissingMainFileCannotBeOpened) {
  DiskFiles files;
  CompileResult result = compileFile("/nonexistent/dir/prog.vn", files);
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.error.id, kMsgCannotOpen);
  EXPECT_EQ(utf8FromUtf16(result.error.text), "failed to open file \"/nonexistent/dir/prog.vn\"");
}

// /tmp exists but is a directory, and it must fail the same way as a missing file.
TEST(BuildErrors, ADirectoryIsNotASourceFile) {
  DiskFiles files;
  CompileResult result = compileFile("/tmp", files);
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.error.id, kMsgCannotOpen);
}

TEST(BuildWarnings, ARedefinedMacroWarnsAndTheLastDefinitionWins) {
  CompileResult result = compileSource("#define N 1\n#define N 2\nint g = N;\nvoid main() {}\n");
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0].id, kMsgDuplicateMacro);
  EXPECT_EQ(result.warnings[0].line, 2);
  EXPECT_EQ(utf8FromUtf16(result.warnings[0].text), "Duplicated Macro symbol [N] definition has been detected.");
  EXPECT_EQ(result.image.globals.at(0).initialisers.at(0).value.asInt(), 2);
}

}  // namespace
}  // namespace vantic::compiler::testing
