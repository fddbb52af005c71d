// The preprocessor's subtle parts: self-referring macros, lines of expanded
// text, skipped groups that contain directive look-alikes, include paths,
// and loop conditions read once but compiled after the body.
#include <gtest/gtest.h>

#include "compiler/messages.h"
#include "compiler/tests/applet_runner.h"
#include "vm/ref_string.h"

namespace vantic::compiler::testing {
namespace {

TEST(Preprocessor, MacrosThatReferToEachOtherStopExpanding) {
  // As in C: a name is not expanded again inside its own expansion, so A
  // gives B gives A, and SELF gives "SELF + 1" once.
  RunOutcome run = compileAndRun(
      "int SELF = 1;\n"
      "#define A B\n"
      "#define B A\n"
      "#define SELF SELF + 1\n"
      "int A = 4;\n"
      "void main() { con_write_line(A + \" \" + (SELF)); }\n");
  EXPECT_EQ(run.console, "4 2\n");
}

TEST(Preprocessor, ErrorsInExpandedTextPointAtTheUse) {
  CompileResult result = compileSource(
      "#define BROKEN (1 +\n"
      "void main() {\n"
      "  int x;\n"
      "  x = BROKEN;\n"
      "}\n");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.error.line, 4);
}

TEST(Preprocessor, SkippedGroupsIgnoreDirectivesInsideTextAndComments) {
  RunOutcome run = compileAndRun(
      "#ifdef NEVER\n"
      "string s = \"#endif\";\n"
      "/* a comment\n"
      "#else\n"
      "*/\n"
      "  #ifdef ALSO_NEVER\n"
      "  #else\n"
      "  #endif\n"
      "int broken = @;\n"
      "#else\n"
      "int chosen = 2;\n"
      "#endif\n"
      "void main() { con_write_line(chosen); }\n");
  EXPECT_EQ(run.console, "2\n");
}

TEST(Preprocessor, IncludesResolveFromTheIncludingFile) {
  MemoryFiles files;
  files.add("/proj/lib/util.vh", "#include \"inner/deep.vh\"\nint twice(int x) { return x * FACTOR; }\n");
  files.add("/proj/lib/inner/deep.vh", "#define FACTOR 2\n");
  RunOutcome run = compileAndRun("#include \"lib/util.vh\"\nvoid main() { con_write_line(twice(21)); }\n",
                                 &files, "/proj/main.vn");
  EXPECT_EQ(run.console, "42\n");
}

TEST(Preprocessor, LinesCountAcrossCommentsAndIncludes) {
  MemoryFiles files;
  files.add("/p/a.vh", "// one\n// two\n/* three\n four */ int bad = ;\n");
  CompileResult result = compileSource("/*\n\n*/\n#include \"a.vh\"\nvoid main() {}\n", &files, "/p/main.vn");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.error.file, "/p/a.vh");
  EXPECT_EQ(result.error.line, 4);
  CompileResult after = compileSource("/*\n\n*/\n#include \"b.vh\"\nint x = ;\n", &files, "/p/main.vn");
  ASSERT_FALSE(after.ok);
  EXPECT_EQ(after.error.id, kMsgCannotOpen);
  EXPECT_EQ(after.error.line, 4);
}

TEST(Preprocessor, ADirectiveMustStartItsLine) {
  CompileResult result = compileSource("int x; #define Y 1\nvoid main() {}\n");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.error.id, kMsgLexicalError);
}

TEST(Preprocessor, ALoopConditionIsExpandedWhereItIsWritten) {
  // The condition is compiled after the body, but its macros are those in
  // force where the condition stands.
  RunOutcome run = compileAndRun(
      "#define LIMIT 3\n"
      "void main() {\n"
      "  int i = 0;\n"
      "  while (i < LIMIT) {\n"
      "#undef LIMIT\n"
      "#define LIMIT 100\n"
      "    i++;\n"
      "  }\n"
      "  con_write_line(i + \" \" + LIMIT);\n"
      "}\n");
  EXPECT_EQ(run.console, "3 100\n");
}

TEST(Preprocessor, AnIncludeCycleStopsAtTheDepthLimit) {
  MemoryFiles files;
  files.add("/p/self.vh", "#include \"self.vh\"\n");
  CompileResult result = compileSource("#include \"self.vh\"\nvoid main() {}\n", &files, "/p/main.vn");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.error.id, kMsgIncludeTooDeep);
}

}  // namespace
}  // namespace vantic::compiler::testing
