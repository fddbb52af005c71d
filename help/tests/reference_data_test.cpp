// The reference data as it is in the tree: every documented row has an
// entry in its family's file, in row order, with every required field; no
// entry names a row that is not there; every example compiles; and
// docs/builtins.md is what the data makes now.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "builtins/reference/reference_set.h"
#include "compiler/compile.h"
#include "help/reference_pages.h"
#include "vm/ref_string.h"

namespace vantic::help {
namespace {

const std::string kSource = VANTIC_SOURCE_DIR;
const std::string kFolder = kSource + "/builtins/reference";

std::string report(const std::vector<reference::Problem>& problems) {
  std::string text;
  for (const reference::Problem& problem : problems) text += problem.text() + "\n";
  return text;
}

TEST(ReferenceData, EveryRowHasAWellFormedEntryInItsFamilysFile) {
  std::vector<reference::Problem> problems;
  reference::ReferenceSet set = reference::loadReference(kFolder, problems);
  reference::checkAgainstCatalog(set, problems);
  reference::checkComplete(set, kFolder, reference::documentedFamilies(), problems);
  EXPECT_TRUE(problems.empty()) << report(problems);
}

TEST(ReferenceData, EveryExampleCompiles) {
  std::vector<reference::Problem> problems;
  reference::ReferenceSet set = reference::loadReference(kFolder, problems);
  int compiled = 0;
  for (const reference::FamilyReference& family : set.families()) {
    for (const reference::Entry& entry : family.file.entries) {
      if (entry.example.empty()) continue;  // reported as a missing field
      compiler::MemoryFiles files;
      compiler::CompileResult result =
          compiler::compileText("/reference/" + entry.name + ".vn", utf16FromUtf8(entry.example), files);
      ++compiled;
      if (result.ok) continue;
      int line = entry.exampleLine + std::max(result.error.line, 1) - 1;
      ADD_FAILURE() << family.file.path << ":" << line << ": the example of " << entry.name
                    << " does not compile: " << utf8FromUtf16(result.error.text);
    }
  }
  EXPECT_GT(compiled, 0);
}

TEST(ReferenceData, BuiltinsDocIsWhatTheDataMakes) {
  std::vector<reference::Problem> problems;
  reference::ReferenceSet set = reference::loadReference(kFolder, problems);
  std::ifstream in(kSource + "/docs/builtins.md", std::ios::binary);
  std::ostringstream committed;
  committed << in.rdbuf();
  EXPECT_TRUE(committed.str() == renderBuiltinsMarkdown(set))
      << "docs/builtins.md differs from what builtins/reference/*.ref make; regenerate it with\n  "
      << kRegenerateBuiltinsDoc << "\nand commit it.";
}

}  // namespace
}  // namespace vantic::help
