// Reading reference files: a well-formed file in full, each kind of
// malformed data reported at its line, and the checks against the catalog.
#include <gtest/gtest.h>

#include "builtins/reference/reference_file.h"
#include "builtins/reference/reference_set.h"

namespace vantic::reference {
namespace {

// Exercises a two-paragraph introduction, a signature continued over two lines, a does field with
// two paragraphs and a list whose first item continues on a deeper-indented line, a blank line
// inside an example, and a second entry with rules but no see.
const char* const kGood =
    "# Strings\n"
    "Positions count from 0.\n"
    "\n"
    "Texts are `string` values.\n"
    "\n"
    "== str_left\n"
    "signature: string str_left(string s,\n"
    "  int n)\n"
    "summary: The first characters of a text.\n"
    "does: Takes the first `n` characters\n"
    "  of `s`.\n"
    "\n"
    "  A second paragraph:\n"
    "  - one item\n"
    "    that goes on\n"
    "  - two\n"
    "returns: The part.\n"
    "fails: Never fails.\n"
    "see: str_right, str_mid\n"
    "example:\n"
    "  void main() {\n"
    "    con_write_line(str_left(\"abc\", 2));   // prints: ab\n"
    "\n"
    "  }\n"
    "\n"
    "== str_right\n"
    "signature: string str_right(string s, int n)\n"
    "summary: The last characters of a text.\n"
    "does: Takes the last ones.\n"
    "returns: The part.\n"
    "fails: Never fails.\n"
    "rules: None.\n"
    "example:\n"
    "  void main() { str_right(\"abc\", 1); }\n";

TEST(ReferenceFile, ReadsAWellFormedFile) {
  std::vector<Problem> problems;
  FamilyFile file = parseFamilyFile("strings.ref", kGood, problems);
  // The streamed text is evaluated only when the expectation fails, so front() is reached only
  // when a problem exists.
  EXPECT_TRUE(problems.empty()) << problems.front().text();
  EXPECT_EQ(file.title, "Strings");
  // The introduction is the text between the title and the first "== ", split at its blank line
  // into two paragraphs.
  ASSERT_EQ(file.introduction.blocks.size(), 2u);
  EXPECT_EQ(file.introduction.blocks[1].lines[0], "Texts are `string` values.");
  ASSERT_EQ(file.entries.size(), 2u);
  const Entry& left = file.entries[0];
  EXPECT_EQ(left.name, "str_left");
  // Lines count from 1: title 1, "Positions" 2, blank 3, "Texts" 4, blank 5, "== str_left" 6.
  EXPECT_EQ(left.line, 6);
  // The continuation line loses its two-space indent and is joined to the line before it with one
  // space.
  EXPECT_EQ(left.signature, "string str_left(string s, int n)");
  // Three blocks: the first paragraph, "A second paragraph:" after the blank line, then the list
  // that starts at the first "- " line.
  ASSERT_EQ(left.does.blocks.size(), 3u);
  EXPECT_EQ(left.does.blocks[0].lines[0], "Takes the first `n` characters of `s`.");
  EXPECT_EQ(left.does.blocks[1].lines[0], "A second paragraph:");
  EXPECT_TRUE(left.does.blocks[2].list);
  // The four-space line continues the item above it and is joined to it with a space.
  EXPECT_EQ(left.does.blocks[2].lines, (std::vector<std::string>{"one item that goes on", "two"}));
  EXPECT_EQ(left.see, (std::vector<std::string>{"str_right", "str_mid"}));
  EXPECT_TRUE(left.rules.empty());
  // The example drops the two-space indent, keeps the deeper indentation and the inner empty line,
  // and ends in "\n"; the blank line before "== str_right" is not part of it.
  EXPECT_EQ(left.example, "void main() {\n  con_write_line(str_left(\"abc\", 2));   // prints: ab\n\n}\n");
  // Counting on from 6: signature 7 and 8, summary 9, does 10 to 16, returns 17, fails 18, see 19,
  // "example:" 20, so the program starts at 21.
  EXPECT_EQ(left.exampleLine, 21);
  EXPECT_EQ(plainText(file.entries[1].rules), "None.");

  std::vector<Problem> checks;
  ReferenceSet set;
  // Passing the catalog checks requires Strings rows for str_left, str_right and str_mid, with
  // str_left's row before str_right's and types that fit both signatures.
  set.add({catalog::Family::Strings, file});
  checkAgainstCatalog(set, checks);
  EXPECT_TRUE(checks.empty()) << checks.front().text();
}

// One malformed piece of data each: the line reported and a word of the
// message.
struct Malformed {
  // Names the case in the failure trace.
  const char* what;
  std::string text;
  // The expected line of the first problem reported.
  int line;
  // A fragment that the first problem's message must contain.
  const char* says;
};

std::string entry(const std::string& fields) { return "# Strings\n\n== str_left\n" + fields; }
// The fields of an entry, one line each from line 4 on.
const std::string kHead = "signature: string str_left(string s, int n)\n";
const std::string kSummary = "summary: S.\n";
const std::string kDoes = "does: D.\n";
const std::string kReturnsFails = "returns: R.\nfails: F.\n";
const std::string kExample = "example:\n  void main() {}\n";
const std::string kRest = kSummary + kDoes + kReturnsFails + kExample;

TEST(ReferenceFile, ReportsMalformedDataAtItsLine) {
  const Malformed cases[] = {
      {"no title", "Strings\n== str_left\n" + kHead + kRest, 1, "first line"},
      {"tab", entry(kHead + kSummary + "\tdoes: D.\n"), 6, "tab"},
      {"carriage return", entry(kHead + "summary: S.\r\n" + kDoes + kReturnsFails + kExample), 5, "carriage return"},
      {"bad UTF-8", entry(kHead + "summary: S \xff.\n" + kDoes + kReturnsFails + kExample), 5, "UTF-8"},
      {"unknown field", entry(kHead + "sumary: S.\n" + kDoes + kReturnsFails + kExample), 5, "sumary"},
      {"missing field", entry(kHead + kSummary + kDoes + "returns: R.\n" + kExample), 3, "no 'fails'"},
      {"fields out of order", entry(kHead + kDoes + kSummary + kReturnsFails + kExample), 6, "out of order"},
      {"field twice", entry(kHead + kSummary + "summary: T.\n" + kDoes + kReturnsFails + kExample), 6, "twice"},
      {"one-space indent", entry(kHead + kSummary + "does: D\n more.\n" + kReturnsFails + kExample), 7,
       "two spaces"},
      {"unpaired backquote", entry(kHead + kSummary + "does: Takes `n.\n" + kReturnsFails + kExample), 6,
       "unpaired"},
      {"summary of two paragraphs", entry(kHead + "summary: S.\n\n  T.\n" + kDoes + kReturnsFails + kExample), 5,
       "one sentence"},
      {"example on the key's line", entry(kHead + kSummary + kDoes + kReturnsFails + "example: void main() {}\n"), 9,
       "line after"},
      {"empty example", entry(kHead + kSummary + kDoes + kReturnsFails + "example:\n\n"), 9,
       "example of entry 'str_left' is empty"},
      {"empty see", entry(kHead + kSummary + kDoes + kReturnsFails + "see:\n" + kExample), 9, "'see'"},
      {"see with spaces", entry(kHead + kSummary + kDoes + kReturnsFails + "see: str_mid str_right\n" + kExample), 9,
       "commas"},
      {"text outside a field", "# Strings\n== str_left\n  stray\n" + kHead + kRest, 3, "outside any field"},
      {"two names", "# Strings\n== str_left str_right\n" + kHead + kRest, 2, "one built-in name"},
  };
  // Only the first problem is checked; any later ones the same fault causes are not.
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Problem> problems;
    parseFamilyFile("x.ref", c.text, problems);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].line, c.line) << problems[0].text();
    EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << problems[0].text();
    // text() begins with the path given to the parser, followed by a colon.
    EXPECT_EQ(problems[0].text().substr(0, 6), "x.ref:");
  }
}

// Parse problems and catalog problems end up in one string, one "file:line: message" per line, so
// each case can search it for a fragment.
std::string checked(catalog::Family family, const std::string& text) {
  std::vector<Problem> problems;
  ReferenceSet set;
  set.add({family, parseFamilyFile("f.ref", text, problems)});
  checkAgainstCatalog(set, problems);
  std::string all;
  for (const Problem& p : problems) all += p.text() + "\n";
  return all;
}

std::string oneEntry(const std::string& name, const std::string& signature, const std::string& see = {}) {
  return "== " + name + "\nsignature: " + signature +
         "\nsummary: S.\ndoes: D.\nreturns: R.\nfails: F.\n" + (see.empty() ? "" : "see: " + see + "\n") +
         "example:\n  void main() {}\n";
}

TEST(ReferenceChecks, EntriesMatchTheCatalog) {
  struct Case {
    const char* what;
    catalog::Family family;
    std::string text;
    const char* says;  // empty: no problem
  };
  const Case cases[] = {
      {"matching", catalog::Family::Strings,
       "# Strings\n" + oneEntry("str_mid", "string str_mid(string s, int start, int count)", "str_left"), ""},
      {"any arguments and result", catalog::Family::Registry,
       "# Registry\n" + oneEntry("reg_read_string", "any reg_read_string(int root, string key, string name)"), ""},
      {"wrong title", catalog::Family::Strings, "# Text\n", "f.ref:1: the first line is \"# Strings\""},
      {"unknown name", catalog::Family::Strings, "# Strings\n" + oneEntry("str_middle", "string str_middle()"),
       "'str_middle' is no built-in"},
      {"wrong family", catalog::Family::Strings, "# Strings\n" + oneEntry("math_sin", "float math_sin(float x)"),
       "belongs in math.ref"},
      {"out of order", catalog::Family::Strings,
       "# Strings\n" + oneEntry("str_mid", "string str_mid(string s, int start, int count)") +
           oneEntry("str_left", "string str_left(string s, int n)"),
       "f.ref:10: entry 'str_left' (row 96) is out of order"},
      {"twice", catalog::Family::Strings,
       "# Strings\n" + oneEntry("str_left", "string str_left(string s, int n)") +
           oneEntry("str_left", "string str_left(string s, int n)"),
       "appears twice"},
      {"argument count", catalog::Family::Strings, "# Strings\n" + oneEntry("str_left", "string str_left(string s)"),
       "1 arguments; the row declares 2"},
      {"argument type", catalog::Family::Strings,
       "# Strings\n" + oneEntry("str_left", "string str_left(string s, float n)"), "argument 2 is 'float'"},
      {"result type", catalog::Family::Strings, "# Strings\n" + oneEntry("str_left", "int str_left(string s, int n)"),
       "result is 'int'; the row's is 'string'"},
      {"no result type", catalog::Family::Console, "# Console\n" + oneEntry("con_clear", "con_clear()"),
       "no result type"},
      {"unnamed argument", catalog::Family::Strings, "# Strings\n" + oneEntry("str_left", "string str_left(string, int n)"),
       "argument 1 has a type and a name"},
      {"see names no row", catalog::Family::Strings,
       "# Strings\n" + oneEntry("str_left", "string str_left(string s, int n)", "str_right, strleft"),
       "sees 'strleft'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string problems = checked(c.family, c.text);
    // An empty fragment demands no problem at all, parse problems included.
    if (std::string(c.says).empty()) {
      EXPECT_EQ(problems, "");
    } else {
      EXPECT_NE(problems.find(c.says), std::string::npos) << problems;
    }
  }
}

// checkComplete never touches the disk; "ref" only builds the paths in its messages.
TEST(ReferenceChecks, CompletenessNamesEachMissingRowAndFile) {
  std::vector<Problem> problems;
  ReferenceSet set;
  set.add({catalog::Family::Memory,
           parseFamilyFile("memory.ref", "# Memory\n" + oneEntry("mem_alloc", "int mem_alloc(int count)"), problems)});
  // Memory has a file holding only mem_alloc; Time has no file.
  checkComplete(set, "ref", {catalog::Family::Memory, catalog::Family::Time}, problems);
  std::string all;
  for (const Problem& p : problems) all += p.text() + "\n";
  // A missing row is named with its row index and the shape signatureShape gives it.
  EXPECT_NE(all.find("ref/memory.ref: no entry for mem_free (row 184: void mem_free(int ?))"), std::string::npos)
      << all;
  EXPECT_EQ(all.find("no entry for mem_alloc"), std::string::npos) << all;
  // A family without a file gets a single "is missing" problem.
  EXPECT_NE(all.find("ref/time.ref: is missing"), std::string::npos) << all;
}

}  // namespace
}  // namespace vantic::reference
