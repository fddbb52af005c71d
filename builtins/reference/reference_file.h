// The reference of the built-ins, kept as text beside the catalog: one file
// per family (builtins/reference/<family>.ref), one entry per row. This
// reads a file into entries and reports malformed data with its line.
//
// A file: "# Family", the family's introduction, then entries. An entry
// starts with "== name" and has the fields signature, summary, does,
// returns, fails, rules (optional), see (optional) and example, in that
// order, each "key: text" with continuation lines indented by two spaces.
// An empty line starts a new paragraph of the field; inside a field, lines
// that start with "- " are list items.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantic::reference {

// One paragraph, or one list whose items are its lines.
struct Block {
  bool list = false;
  std::vector<std::string> lines;  // a paragraph has one line; a list one line an item
};

// A text field: paragraphs and lists, with inline `code` left as it is.
struct Text {
  std::vector<Block> blocks;
  int line = 0;  // where the field starts; 0 when the field is absent

  bool empty() const { return blocks.empty(); }
};

struct Entry {
  std::string name;
  int line = 0;  // the "== name" line
  std::string signature;
  int signatureLine = 0;
  Text summary;
  Text does;
  Text returns;
  Text fails;
  Text rules;
  std::vector<std::string> see;
  int seeLine = 0;
  std::string example;  // the program, lines joined with "\n", ending in "\n"
  int exampleLine = 0;  // the line of its first program line
};

struct Problem {
  std::string file;
  int line = 0;
  std::string message;

  // "file:line: message"
  std::string text() const;
};

struct FamilyFile {
  std::string path;   // as given to the reader
  std::string title;  // the text after "# " on the first line
  Text introduction;
  std::vector<Entry> entries;
};

// Reads the text of one file. Malformed lines are reported in `problems`
// (with `path` and the line) and left out; the rest is read as far as it
// can be.
FamilyFile parseFamilyFile(const std::string& path, std::string_view text, std::vector<Problem>& problems);

// Reads a file from disk; a file that cannot be read is one problem.
FamilyFile readFamilyFile(const std::string& path, std::vector<Problem>& problems);

// The plain text of a field: its blocks joined by spaces, list items too.
std::string plainText(const Text& text);

}  // namespace vantic::reference
