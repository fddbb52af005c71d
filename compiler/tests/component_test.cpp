// The component's C entry points as the editor calls them: builds, the error
// queries, 1024-unit buffers, progress and warning callbacks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vantic/compiler.h"
#include "vm/applet_format.h"
#include "vm/ref_string.h"

namespace {

namespace fs = std::filesystem;

class Component : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vncomp-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    VncMessageWnd(nullptr);
    fs::remove_all(dir_);
  }
  std::string write(const std::string& name, const std::string& text) {
    fs::path p = fs::path(dir_) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  static std::u16string u(const std::string& s) { return vantic::utf16FromUtf8(s); }
  static std::string errorMessage() {
    char16_t buffer[VNC_BUFFER_UNITS] = {};
    VncGetErrorMsg(buffer);
    return vantic::utf8FromUtf16(buffer);
  }
  static std::string errorFile() {
    char16_t buffer[VNC_BUFFER_UNITS] = {};
    VncGetErrorFile(buffer);
    return vantic::utf8FromUtf16(buffer);
  }
  int32_t build(const std::string& source, const std::string& applet) {
    return VncBuildApplet(u(source).c_str(), u(applet).c_str(), u"main");
  }

  std::string dir_;
};

TEST_F(Component, ABuildWritesTheAppletAndClearsTheLastError) {
  std::string bad = write("bad.vn", "void main() {\n  x = 1;\n}\n");
  EXPECT_EQ(build(bad, dir_ + "/bad.app") & 0xFF, 0);
  std::string good = write("good.vn", "void main() { con_write_line(\"hi\"); }\n");
  EXPECT_NE(build(good, dir_ + "/good.app") & 0xFF, 0);
  vantic::AppletImage image;
  // Reading the file back as an applet image checks that the build wrote a complete applet, not
  // just some file at that path.
  EXPECT_EQ(vantic::readAppletFile(dir_ + "/good.app", image), vantic::AppletReadStatus::Ok);
  EXPECT_EQ(VncGetErrorID(), 1);
  EXPECT_EQ(errorMessage(), "no compile error ");
  EXPECT_EQ(VncGetErrorLine(), 0);
}

TEST_F(Component, AnErrorNamesTheFullPathOfItsFile) {
  write("lib/part.vh", "int f() {\n  return nothing;\n}\n");
  std::string main = write("main.vn", "#include \"lib/part.vh\"\nvoid main() {}\n");
  std::string cwd = fs::current_path();
  // The working directory is process-wide, so it is set only for the build and restored at once;
  // then the relative names "main.vn" and "main.app" resolve inside dir_.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  EXPECT_EQ(build("main.vn", "main.app"), 0);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  EXPECT_EQ(errorFile(), dir_ + "/lib/part.vh");
  EXPECT_EQ(VncGetErrorLine(), 2);
  EXPECT_EQ(VncGetErrorID(), 40);
  EXPECT_EQ(errorMessage(), "Undeclared identifier (nothing)");
  EXPECT_FALSE(fs::exists(dir_ + "/main.app"));
  (void)main;
}

// The 3000-character name makes an error message (the "cannot open" text with the path in it) far
// longer than VNC_BUFFER_UNITS. The buffer has 64 extra guard units set to 0xAAAA. After each
// query the last unit inside the limit must be the terminator, the unit before it must still be an
// 'n' from the name, and every guard unit must be unchanged.
TEST_F(Component, BuffersAreNeverOverrun) {
  std::string longName = dir_ + "/" + std::string(3000, 'n') + ".vn";
  EXPECT_EQ(build(longName, dir_ + "/x.app"), 0);
  std::vector<char16_t> buffer(VNC_BUFFER_UNITS + 64, char16_t(0xAAAA));
  VncGetErrorMsg(buffer.data());
  EXPECT_EQ(buffer[VNC_BUFFER_UNITS - 1], 0);
  EXPECT_EQ(buffer[VNC_BUFFER_UNITS - 2], u'n');
  for (size_t i = VNC_BUFFER_UNITS; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAAAA) << i;
  std::fill(buffer.begin(), buffer.end(), char16_t(0xAAAA));
  VncGetErrorFile(buffer.data());
  EXPECT_EQ(buffer[VNC_BUFFER_UNITS - 1], 0);
  for (size_t i = VNC_BUFFER_UNITS; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAAAA) << i;

  // Three hundred one-line definitions give a name|line| list far longer than the buffer. Because
  // function i sits on line i+1, the list must begin "f0|1|". No unit past VNC_BUFFER_UNITS may be
  // written.
  std::u16string text;
  for (int i = 0; i < 300; ++i) text += u"void f" + vantic::utf16FromUtf8(std::to_string(i)) + u"() {}\n";
  std::fill(buffer.begin(), buffer.end(), char16_t(0xAAAA));
  VncGetFuncList(text.c_str(), buffer.data());
  for (size_t i = VNC_BUFFER_UNITS; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAAAA) << i;
  EXPECT_EQ(std::u16string(buffer.data()).substr(0, 5), u"f0|1|");
}

// A build whose applet path is inside a missing directory fails after compiling, with id 51 and
// the path in angle brackets. Empty source and applet paths fail with id 34, the cannot-open id.
TEST_F(Component, AnAppletThatCannotBeWrittenIsAnError) {
  std::string good = write("good.vn", "void main() {}\n");
  EXPECT_EQ(build(good, dir_ + "/missing/dir/good.app"), 0);
  EXPECT_EQ(VncGetErrorID(), 51);
  EXPECT_EQ(errorMessage(), "Failed to create applet <" + dir_ + "/missing/dir/good.app>");
  EXPECT_EQ(build("", ""), 0);
  EXPECT_EQ(VncGetErrorID(), 34);
}

// Filled by the two callbacks through the target's context pointer. The context is a local in the
// test, which is why TearDown clears the target.
struct Reports {
  std::vector<std::pair<uint32_t, std::string>> progress;
  std::vector<std::string> warnings;
};

// Captureless lambdas convert to the plain function pointers that the target holds, and the
// context comes back as their first argument. The expected progress is one message per function in
// source order, the first with code 1524, then "build success". The duplicate #define of N must
// give exactly one warning.
TEST_F(Component, ReportsProgressAndWarningsThroughTheTarget) {
  Reports reports;
  VncMessageTarget target{};
  target.context = &reports;
  target.progress = [](void* context, uint32_t message, const char16_t* text) {
    static_cast<Reports*>(context)->progress.emplace_back(message, vantic::utf8FromUtf16(text));
  };
  target.warning = [](void* context, const char16_t* file, int32_t line, int32_t id, const char16_t* text) {
    static_cast<Reports*>(context)->warnings.push_back(vantic::utf8FromUtf16(file) + ":" + std::to_string(line) +
                                                       ":" + std::to_string(id) + ":" + vantic::utf8FromUtf16(text));
  };
  VncMessageWnd(&target);
  std::string source = write("p.vn", "#define N 1\n#define N 2\nint helper() { return N; }\nvoid main() {}\n");
  EXPECT_NE(build(source, dir_ + "/p.app"), 0);
  ASSERT_EQ(reports.progress.size(), 3u);
  EXPECT_EQ(reports.progress[0], std::make_pair(uint32_t(1524), std::string("function: [helper]")));
  EXPECT_EQ(reports.progress[1].second, "function: [main]");
  EXPECT_EQ(reports.progress[2].second, "build success");
  ASSERT_EQ(reports.warnings.size(), 1u);
  EXPECT_EQ(reports.warnings[0],
            source + ":2:64:Duplicated Macro symbol [N] definition has been detected.");
}

// The built-in name check is case-sensitive. It is nonzero only for real built-ins and zero for
// the user's entry name "main", for an empty string and for nullptr.
TEST(ComponentQueries, VersionAndBuiltinNames) {
  EXPECT_FLOAT_EQ(VncGetVersion(), 2.0f);
  EXPECT_NE(VncCheckDefaultAPI(u"con_write_line"), 0);
  EXPECT_NE(VncCheckDefaultAPI(u"bmp_draw_transparent"), 0);
  EXPECT_EQ(VncCheckDefaultAPI(u"main"), 0);
  EXPECT_EQ(VncCheckDefaultAPI(u"Con_Write_Line"), 0);
  EXPECT_EQ(VncCheckDefaultAPI(u""), 0);
  EXPECT_EQ(VncCheckDefaultAPI(nullptr), 0);
}

}  // namespace
