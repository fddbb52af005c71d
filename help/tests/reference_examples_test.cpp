// The reference's examples that say what they print ("// prints: TEXT"),
// built with vncc and run headless by vnrun in a fresh device root (its
// Windows folder holding the sample automation server vncalc.so, which the
// automation examples find registered): each
// such text must be a line of the output, in the order the comments give.
// One test per family file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "builtins/reference/reference_set.h"

namespace vantic::help {
namespace {

namespace fs = std::filesystem;

const std::string kFolder = std::string(VANTIC_SOURCE_DIR) + "/builtins/reference";

// Trailing spaces and carriage returns are dropped, so output with CRLF line ends or padded lines
// compares equal to the comment text; leading spaces and tabs are kept.
std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each newline, a last line without one is still returned, and an empty text gives
  // no lines.
  for (std::string line; std::getline(in, line);) lines.push_back(trimRight(line));
  return lines;
}

// The texts of the "// prints: TEXT" comments, in order.
std::vector<std::string> promisedLines(const std::string& example) {
  std::vector<std::string> promised;
  for (const std::string& line : linesOf(example)) {
    size_t at = line.find("// prints: ");
    // 11 is the length of "// prints: ", so the promised text starts right after the marker, which
    // may follow code on the same line.
    if (at != std::string::npos) promised.push_back(trimRight(line.substr(at + 11)));
  }
  return promised;
}

bool sameLine(const std::string& printed, const std::string& promised) {
  if (printed == promised) return true;
  // Example: the comment "// prints: \"hello\"" matches a printed line reading hello as well as
  // one reading "hello" with its quotes.
  return promised.size() >= 2 && promised.front() == '"' && promised.back() == '"' &&
         printed == promised.substr(1, promised.size() - 2);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// mkdtemp fills in the XXXXXX with a unique suffix and creates the folder; if it cannot, the whole
// test process aborts. The destructor deletes the tree and ignores errors, so each example's root,
// home and outputs vanish when runExample returns.
class Scratch {
 public:
  Scratch() {
    std::string pattern = fs::temp_directory_path().string() + "/vantic-refex-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Builds and runs one example; its standard output, or a failure.
testing::AssertionResult runExample(const reference::Entry& entry, bool registerServer, std::string& output) {
  // Each example gets a fresh scratch folder, so files or registrations one example makes in its
  // root are never seen by the next.
  Scratch scratch;
  fs::path root = scratch.path() / "root";
  fs::path home = scratch.path() / "home";
  fs::path runtime = scratch.path() / "run";
  for (const fs::path& folder : {root, home, runtime}) fs::create_directories(folder);
  // The runtime folder is made owner-only, replacing any other permissions, as a private
  // XDG_RUNTIME_DIR is expected to be.
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(root / "Windows");
  // The sample server is copied into every root, so it is present even when it is not registered.
  fs::copy_file(VNCALC_PATH, root / "Windows" / "vncalc.so");
  // Writes the source beside the program (register.app gets register.vn), builds it with vncc
  // keeping its error text, then runs it with vnrun from the scratch folder.
  auto run = [&](const fs::path& program, const std::string& text) -> testing::AssertionResult {
    fs::path source = program;
    source.replace_extension(".vn");
    std::ofstream(source) << text;
    std::string build = std::string(VNCC_PATH) + " -o " + quoted(program) + " " + quoted(source) + " 2> " +
                        quoted(scratch.path() / "build.err");
    if (std::system(build.c_str()) != 0)
      return testing::AssertionFailure() << "vncc: " << readFile(scratch.path() / "build.err");
    // VANTIC_ANSWERS is removed and HOME and the XDG folders point into the scratch folder instead
    // of the caller's own; timeout ends an example after 20 seconds with a nonzero status, and
    // standard input is empty.
    std::string command = "cd " + quoted(scratch.path()) + " && env -u VANTIC_ANSWERS HOME=" + quoted(home) +
                          " XDG_RUNTIME_DIR=" + quoted(runtime) + " XDG_DATA_HOME=" + quoted(home) +
                          " timeout 20 " + VNRUN_PATH + " --headless --root " + quoted(root) + " " +
                          quoted(program) + " > out.txt 2> err.txt < /dev/null";
    int status = std::system(command.c_str());
    output = readFile(scratch.path() / "out.txt");
    if (status != 0)
      return testing::AssertionFailure() << "vnrun ended with status " << status << ": "
                                         << readFile(scratch.path() / "err.txt");
    return testing::AssertionSuccess();
  };
  // The automation examples use the sample server as registered.
  if (registerServer) {
    // Registration is a separate program run in the same root before the example, and its failure
    // is reported in place of the example's.
    testing::AssertionResult registered =
        run(scratch.path() / "register.app", "void main() { sys_register_server(\"\\\\Windows\\\\vncalc.so\"); }\n");
    if (!registered) return registered;
  }
  return run(scratch.path() / (entry.name + ".app"), entry.example);
}

class ReferenceExamples : public testing::TestWithParam<catalog::Family> {};

TEST_P(ReferenceExamples, PrintWhatTheirCommentsSay) {
  std::vector<reference::Problem> problems;
  reference::ReferenceSet set = reference::loadReference(kFolder, problems);
  const reference::FamilyReference* family = nullptr;
  for (const reference::FamilyReference& f : set.families())
    if (f.family == GetParam()) family = &f;
  // A documented family without a reference file is skipped rather than failed.
  if (!family) GTEST_SKIP() << "no reference file for this family yet";
  for (const reference::Entry& entry : family->file.entries) {
    std::vector<std::string> promised = promisedLines(entry.example);
    // Examples that promise no output are never built or run.
    if (promised.empty()) continue;
    SCOPED_TRACE(family->file.path + ":" + std::to_string(entry.exampleLine) + ": the example of " + entry.name);
    std::string output;
    testing::AssertionResult ran = runExample(entry, GetParam() == catalog::Family::Automation, output);
    if (!ran) {
      ADD_FAILURE() << ran.message();
      continue;
    }
    std::vector<std::string> printed = linesOf(output);
    // Promised lines must appear in order, with any lines between them. Example: promised a, c
    // against printed a, b, c: a matches at 0 so next is 1; c skips b and matches at 2. Each
    // printed line satisfies one promise at most, and checking stops at the first promise not
    // found.
    size_t next = 0;
    for (const std::string& line : promised) {
      while (next < printed.size() && !sameLine(printed[next], line)) ++next;
      if (next == printed.size()) {
        ADD_FAILURE() << "the comment says it prints \"" << line << "\"; it printed:\n" << output;
        break;
      }
      ++next;
    }
  }
}

// One test per documented family, each named by familyName.
INSTANTIATE_TEST_SUITE_P(Families, ReferenceExamples, testing::ValuesIn(reference::documentedFamilies()),
                         [](const testing::TestParamInfo<catalog::Family>& info) {
                           return std::string(catalog::familyName(info.param));
                         });

}  // namespace
}  // namespace vantic::help
