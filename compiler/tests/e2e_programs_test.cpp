// The end-to-end programs of tests/e2e, compiled and run in process: each
// program's console output must equal its .out file. (The same programs run
// through vncc and vnrun in tests/e2e.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "compiler/tests/applet_runner.h"
#include "vm/ref_string.h"

namespace vantic::compiler::testing {
namespace {

namespace fs = std::filesystem;

// The stems of the .vn files are sorted because directory_iterator yields entries in an
// unspecified order; sorting keeps the parameter order and test names the same on every run.
std::vector<std::string> programs() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(VANTIC_E2E_DIR)) {
    if (entry.path().extension() == ".vn") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The file is read in binary mode, so the expected output is compared byte for byte, line endings
// included.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class E2eProgram : public ::testing::TestWithParam<std::string> {};

// A compile error fails the test with file:line: text. A run that could not start because a
// built-in is missing is skipped rather than failed. A missing .err file means no messages are
// expected.
TEST_P(E2eProgram, PrintsItsExpectedOutput) {
  fs::path source = fs::path(VANTIC_E2E_DIR) / (GetParam() + ".vn");
  DiskFiles files;
  CompileResult result = compileFile(source.string(), files);
  ASSERT_TRUE(result.ok) << result.error.file << ":" << result.error.line << ": "
                         << utf8FromUtf16(result.error.text);
  RunOutcome run = runImage(std::move(result.image));
  if (!run.ran) GTEST_SKIP() << "this build has no " << run.missingBuiltin;
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(run.console, readFile(fs::path(VANTIC_E2E_DIR) / (GetParam() + ".out")));
  std::string expectedMessages;
  fs::path messagesFile = fs::path(VANTIC_E2E_DIR) / (GetParam() + ".err");
  if (fs::exists(messagesFile)) expectedMessages = readFile(messagesFile);
  std::string messages;
  // Each message gets a trailing newline, so a non-empty .err file must end with a newline to
  // match.
  for (const std::string& m : run.messages) messages += m + "\n";
  EXPECT_EQ(messages, expectedMessages);
}

// The examples a newcomer tries first must always build.
std::vector<std::string> examples() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(VANTIC_EXAMPLES_DIR)) {
    if (entry.path().extension() == ".vn") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Example : public ::testing::TestWithParam<std::string> {};

// An example must compile and also produce no warnings at all.
TEST_P(Example, Builds) {
  DiskFiles files;
  CompileResult result = compileFile((fs::path(VANTIC_EXAMPLES_DIR) / (GetParam() + ".vn")).string(), files);
  EXPECT_TRUE(result.ok) << result.error.file << ":" << result.error.line << ": "
                         << utf8FromUtf16(result.error.text);
  EXPECT_TRUE(result.warnings.empty());
}

// The test names are the file stems. ValuesIn calls examples() and programs() while the suites
// register, before the tests run.
INSTANTIATE_TEST_SUITE_P(Examples, Example, ::testing::ValuesIn(examples()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Programs, E2eProgram, ::testing::ValuesIn(programs()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace vantic::compiler::testing
