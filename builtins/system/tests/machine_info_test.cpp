// sys_debug_print, sys_processor_type and sys_register_server.
#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>

#include "builtins/system/tests/files_fixture.h"

namespace vantic::testing {
namespace {

class MachineInfoTest : public FilesTest {};

TEST_F(MachineInfoTest, DebugTextGoesToStandardErrorWithAPrefix) {
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(untouchedResult(call("sys_debug_print", {text(u"x = 5 \u00e9")})));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vnrun debug: x = 5 \xc3\xa9\n");
}

TEST_F(MachineInfoTest, ProcessorTypeOfThisMachine) {
#if defined(__x86_64__)
  EXPECT_EQ(callInt("sys_processor_type", {}), 8664);
#elif defined(__aarch64__)
  EXPECT_EQ(callInt("sys_processor_type", {}), 0xAA64);
#else
  EXPECT_NE(callInt("sys_processor_type", {}), kUntouched);
#endif
}

// The two sample libraries (built beside this test) and the file the
// registering one writes when its entry point is called.
TEST_F(MachineInfoTest, ALibraryIsRegisteredWhenItHasTheEntryPoint) {
  std::string mark = native("registered.txt");
  setenv("VANTIC_TEST_REGISTER_MARK", mark.c_str(), 1);
  std::filesystem::copy_file(VANTIC_TEST_REGISTERING_LIBRARY, native("Windows/reg.so"));
  // A pipe is no library: loading it would wait for a writer for ever.
  ASSERT_EQ(mkfifo(native("Windows/pipe.so").c_str(), 0600), 0);
  struct Case {
    std::u16string path;
    int32_t result;
    bool registered;
  } cases[] = {
      {u"\\windows\\REG.so", 1, true},
      {utf16FromUtf8(VANTIC_TEST_REGISTERING_LIBRARY), 1, true},
      {utf16FromUtf8(VANTIC_TEST_PLAIN_LIBRARY), 0, false},
      {u"\\Windows\\missing.so", 0, false},
      {u"\\My Documents", 0, false},
      {u"\\Windows\\pipe.so", 0, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(mark);
    EXPECT_EQ(callInt("sys_register_server", {text(c.path)}), c.result) << utf8FromUtf16(c.path);
    EXPECT_EQ(std::filesystem::exists(mark), c.registered) << utf8FromUtf16(c.path);
  }
  // Nothing stays loaded, with or without the entry point.
  for (std::string library : {std::string(VANTIC_TEST_REGISTERING_LIBRARY), std::string(VANTIC_TEST_PLAIN_LIBRARY),
                              native("Windows/reg.so")})
    EXPECT_EQ(dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << library;
}

}  // namespace
}  // namespace vantic::testing
