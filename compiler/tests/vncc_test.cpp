// vncc as a real process: exit status, error lines on standard error, the
// default applet path, and the listing of an applet.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Result of one vncc run: the exit code, or -1 when the process did not exit normally, and
// everything it wrote to standard output and standard error.
struct ProcessRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads the whole file into a string. A file that cannot be opened yields an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Vncc : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so after the call the array holds the name
    // of the new directory. Each test gets its own directory.
    char pattern[] = "/tmp/vncc-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs vncc through the shell from inside the test directory, so relative paths in `arguments`
  // resolve there. VANTIC_VNCC must be a string literal, because it is joined to its neighbours at
  // compile time.
  ProcessRun vncc(const std::string& arguments) {
    std::string command = "cd '" + dir_ + "' && '" VANTIC_VNCC "' " + arguments + " > out.txt 2> err.txt";
    int raw = std::system(command.c_str());
    ProcessRun r;
    // WIFEXITED is false for a process ended by a signal, and that case is reported as -1 so it
    // never matches an expected status.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(fs::path(dir_) / "out.txt");
    r.err = slurp(fs::path(dir_) / "err.txt");
    return r;
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(fs::path(dir_) / name) << text; }

  std::string dir_;
};

TEST_F(Vncc, BuildsBesideTheSourceByDefault) {
  write("game.vn", "void main() { con_write_line(\"x\"); }\n");
  ProcessRun r = vncc("game.vn");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(fs::path(dir_) / "game.app"));
  ProcessRun o = vncc("-o other.app game.vn");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(fs::exists(fs::path(dir_) / "other.app"));
}

// "v1.2/game" has no dot in its file name. The last '.' is at index 2, so the applet is "v1" plus
// ".app", written in the test directory.
TEST_F(Vncc, DefaultAppletPathFollowsTheLastDot) {
  std::filesystem::create_directories(fs::path(dir_) / "v1.2");
  write("v1.2/game", "void main() {}\n");
  write("plain", "void main() {}\n");
  EXPECT_EQ(vncc("v1.2/game").status, 0);
  EXPECT_TRUE(fs::exists(fs::path(dir_) / "v1.app"));  // the last '.' is in the directory name
  EXPECT_EQ(vncc("plain").status, 0);
  EXPECT_TRUE(fs::exists(fs::path(dir_) / "plain.app"));
}

TEST_F(Vncc, ReportsTheFirstErrorAsFileLineMessage) {
  write("broken.vn", "void main() {\n  int x\n}\n");
  ProcessRun r = vncc("broken.vn");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, dir_ + "/broken.vn:2: expected token ;\n");
  EXPECT_FALSE(fs::exists(fs::path(dir_) / "broken.app"));
}

TEST_F(Vncc, PrintsWarningsAndStillBuilds) {
  write("warn.vn", "#define A 1\n#define A 2\nvoid main() {}\n");
  ProcessRun r = vncc("warn.vn");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, dir_ + "/warn.vn:2: warning: Duplicated Macro symbol [A] definition has been detected.\n");
}

TEST_F(Vncc, DisassemblesAnApplet) {
  write("hello.vn", "void main() { con_write_line(\"hello\"); }\n");
  ASSERT_EQ(vncc("hello.vn").status, 0);
  ProcessRun r = vncc("--disassemble hello.app");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("LibraryCall 65537   ; con_write_line, 1 argument"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"hello\""), std::string::npos);
  write("junk.app", "not an applet");
  EXPECT_EQ(vncc("--disassemble junk.app").status, 1);
}

// Only regular files are read: a pipe is not waited on, a device not read
// until memory runs out.
TEST_F(Vncc, DisassemblesOnlyRegularFiles) {
  // A named pipe. Opening it for reading would block until a writer appears, so the expected
  // result is a prompt refusal.
  ASSERT_EQ(mkfifo((fs::path(dir_) / "pipe.app").c_str(), 0600), 0);
  for (const char* path : {"pipe.app", "/dev/zero", "."}) {
    ProcessRun r = vncc(std::string("--disassemble ") + path);
    EXPECT_EQ(r.status, 1) << path;
    EXPECT_NE(r.err.find("cannot read the applet"), std::string::npos) << r.err;
  }
}

TEST_F(Vncc, HelpVersionAndUsage) {
  ProcessRun help = vncc("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: vncc"), std::string::npos);
  ProcessRun version = vncc("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("2.0"), std::string::npos);
  // No arguments at all, and an unknown option, both print the usage text and give status 2.
  // Status 1 is kept for files that fail.
  EXPECT_EQ(vncc("").status, 2);
  EXPECT_EQ(vncc("--bogus x.vn").status, 2);
  ProcessRun missing = vncc("nothere.vn");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, dir_ + "/nothere.vn:0: failed to open file \"nothere.vn\"\n");
}

}  // namespace
