// The function list: definitions only, with their lines, from text that may
// be unfinished; never longer than the buffer allows.
#include <gtest/gtest.h>

#include "compiler/function_list.h"
#include "vm/ref_string.h"

namespace vantic::compiler {
namespace {

// This converts to UTF-16 and back around functionList. max defaults to 1023 units, and the result
// is name|line| pairs with no separator between them.
std::string list(const std::string& text, size_t max = 1023) {
  return utf8FromUtf16(functionList(utf16FromUtf8(text), max));
}

TEST(FunctionList, NamesDefinitionsInOrderWithTheirLines) {
  EXPECT_EQ(list("int add(int a, int b);\n"        // a prototype: not listed
                 "#define CALL(x) x\n"
                 "int main()\n"
                 "{\n"
                 "  if (x) { while (y) {} }\n"
                 "  string s = \"void fake() {\";\n"
                 "}\n"
                 "/* void commented() {} */\n"
                 "struct P { int x; };\n"
                 "Point* make(int (*f)(int), char c)   // comment\n"
                 "  { return 0; }\n"
                 "int (*table[2])(int) = {a, b};\n"),
            "main|3|make|10|");
}

TEST(FunctionList, CopesWithUnfinishedText) {
  EXPECT_EQ(list("void a() {\n  if (\nvoid b() {}\n"), "a|1|");
  EXPECT_EQ(list("void a(int x\n"), "");
  EXPECT_EQ(list("\"unterminated\nvoid b() {}\n"), "b|2|");
  EXPECT_EQ(list("}}} void c() {}"), "c|1|");
}

// Two hundred long names overflow 1023 units, so the list is cut at a pair boundary. It must end
// with '|', contain an even number of bars, and still begin with the first function.
TEST(FunctionList, KeepsWholePairsWithinTheLimit) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "void function_number_" + std::to_string(i) + "() {}\n";
  std::string out = list(text, 1023);
  EXPECT_LE(out.size(), 1023u);
  EXPECT_EQ(out.back(), '|');
  size_t bars = 0;
  for (char c : out) bars += c == '|';
  EXPECT_EQ(bars % 2, 0u);
  EXPECT_EQ(out.rfind("function_number_", 0), 0u);
}

}  // namespace
}  // namespace vantic::compiler
