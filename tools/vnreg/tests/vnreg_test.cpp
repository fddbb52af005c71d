/*
 * Drives the vnreg executable as a child process against a temporary device root and checks its
 * standard output, standard error and exit status. The Vnreg fixture puts "--root" and that root
 * before every argument list, and set() asserts that a write succeeds without printing an error.
 * Two tests also look at the same root in-process, through the platform Registry and through a
 * Machine running a hand-built applet, so vnreg's text and what the runtime stores and reads must
 * agree. Exit status 1 marks an operation the registry refused and 2 arguments vnreg could not
 * read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/all_builtins.h"
#include "builtins/catalog/catalog.h"
#include "child_process.h"
#include "platform/registry.h"
#include "platform/tests/temp_device_root.h"
#include "vm/applet_format.h"
#include "vm/machine.h"
#include "vm/tests/machine_fixture.h"

namespace vantic {
namespace {

using testing::ProgramRun;

// Runs vnreg with these arguments; `environmentRoot` (when not empty) is
// $VANTIC_ROOT of the child only.
ProgramRun vnreg(const std::vector<std::string>& arguments, const std::string& environmentRoot = {}) {
  std::vector<std::pair<std::string, std::string>> environment;
  // With an empty root no variable is set and the child keeps the environment it inherits from the
  // test through fork.
  if (!environmentRoot.empty()) environment.emplace_back("VANTIC_ROOT", environmentRoot);
  return testing::runProgram(VNREG_PROGRAM, arguments, environment);
}

class Vnreg : public ::testing::Test {
 protected:
  ProgramRun in(std::vector<std::string> arguments) {
    // The option goes ahead of the command word; an option after it would be read as part of the
    // command's arguments.
    arguments.insert(arguments.begin(), {"--root", root.path()});
    return vnreg(arguments);
  }
  void set(const std::string& key, const std::string& name, const std::string& type, const std::string& data) {
    ProgramRun r = in({"set", key, name, type, data});
    // An ASSERT in a helper returns from set() only, so the calling test goes on after a failed
    // write and reports the later mismatches too.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }

  testing::TempDeviceRoot root;
};

// Key paths, type names and the "REG_" prefix differ in case or are left out across these calls,
// yet every value lands in one key with one set of types.
TEST_F(Vnreg, SetsEachTypeAndShowsIt) {
  set("HKEY_CURRENT_USER\\Software\\Tool", "Greeting", "REG_SZ", "h\u00e9llo world");
  set("HKCU\\software\\tool", "Count", "reg_dword", "-5");
  set("HKCU\\Software\\Tool", "Mask", "DWORD", "0x80000000");
  set("HKCU\\Software\\Tool", "Blob", "REG_BINARY", "0a1B");
  set("HKCU\\Software\\Tool", "", "REG_SZ", "default");
  set("HKCU\\Software\\Tool", "List", "REG_MULTI_SZ", "one\\0two");
  set("HKCU\\Software\\Tool", "Big", "REG_QWORD", "4294967296");
  set("HKCU\\Software\\Tool", "Odd", "0x99", "FF");
  set("HKCU\\Software\\Tool\\Sub", "x", "REG_NONE", "");

  // Values come in the order they were written, then each subkey as its own block after an empty
  // line; "one\\0two" is a literal backslash and zero, shown as it was given.
  ProgramRun r = in({"query", "HKEY_CURRENT_USER\\Software\\Tool"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "HKEY_CURRENT_USER\\Software\\Tool\n"
            "    Greeting    REG_SZ    h\u00e9llo world\n"
            "    Count    REG_DWORD    0xfffffffb (-5)\n"
            "    Mask    REG_DWORD    0x80000000 (-2147483648)\n"
            "    Blob    REG_BINARY    0A1B\n"
            "    (Default)    REG_SZ    default\n"
            "    List    REG_MULTI_SZ    one\\0two\n"
            "    Big    REG_QWORD    0x0000000100000000 (4294967296)\n"
            "    Odd    0x99    FF\n"
            "\n"
            "HKEY_CURRENT_USER\\Software\\Tool\\Sub\n");

  // What is stored is what the types mean.
  Registry registry{root.files()};
  // Reads the stored bytes through the platform Registry rather than vnreg's text, on the same
  // device files.
  RegistryKey key;
  ASSERT_EQ(registry.openKey(Registry::rootKey(RegistryRoot::CurrentUser), u"Software\\Tool", key), 0);
  RegistryValue value;
  // "count" finds the value written as "Count": value names are also matched without case.
  ASSERT_EQ(registry.readValue(key, u"count", value), 0);
  // -5 is stored as its 32-bit two's complement in little-endian order: 0xfffffffb gives FB FF FF
  // FF.
  EXPECT_EQ(value.data, (std::vector<uint8_t>{0xFB, 0xFF, 0xFF, 0xFF}));
  ASSERT_EQ(registry.readValue(key, u"Greeting", value), 0);
  EXPECT_EQ(value.data.size(), (11u + 1) * 2);
}

TEST_F(Vnreg, ShowsWhatAnAppletWroteAndSeedsWhatItReads) {
  set("HKLM\\Comm", "Port", "REG_DWORD", "3");

  testing::RecordingHost host;
  Machine machine{&host};
  ASSERT_EQ(bindAllBuiltins(machine.builtins()), 0);
  machine.setService<DeviceFiles>(&root.files());
  // Packs the argument count into the upper 16 bits and the catalog index into the lower 16: 4
  // arguments and index 7 would give 0x00040007.
  auto op = [](const char* name, int argc) {
    return int32_t(uint32_t(argc) << 16 | uint32_t(catalog::findByName(name)->index));
  };
  using testing::I;
  AppletImage image;
  image.strings = {u"Software\\Game", u"Player", u"Ada", u"Scores", u"0102FF", u"Comm", u"Port"};
  // Each write's result is popped; only reg_read_int's result stays, so the stack ends with one
  // value, the port vnreg seeded under HKLM\Comm.
  image.code = {
      I(CInt, 1), I(CString, 0), I(CString, 1), I(CString, 2), I(LibraryCall, op("reg_write_string", 4)), I(Pop),
      I(CInt, 1), I(CString, 0), I(CString, 3), I(CString, 4), I(LibraryCall, op("reg_write_binary", 4)), I(Pop),
      I(CInt, 2), I(CString, 5), I(CString, 6), I(LibraryCall, op("reg_read_int", 3)),
      I(Halt),
  };
  std::string path = root.path() + "/My Documents/game.app";
  ASSERT_TRUE(writeAppletFile(image, path));
  ASSERT_TRUE(machine.runApplet(path));
  ASSERT_EQ(machine.stack().size(), 1u);
  EXPECT_EQ(machine.stack()[0].asInt(), 3);

  // The applet's root 1 writes show under HKEY_CURRENT_USER, and the string "0102FF" given to
  // reg_write_binary comes back as three bytes.
  ProgramRun r = in({"query", "HKCU\\Software\\Game"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "HKEY_CURRENT_USER\\Software\\Game\n"
            "    Player    REG_SZ    Ada\n"
            "    Scores    REG_BINARY    0102FF\n");
}

TEST_F(Vnreg, DeletesValuesAndKeys) {
  set("HKCU\\A\\B", "keep", "REG_SZ", "1");
  set("HKCU\\A\\B", "drop", "REG_SZ", "2");
  set("HKCU\\A\\B\\C", "deep", "REG_SZ", "3");
  // The key path and value name differ in case from how they were written and still match.
  EXPECT_EQ(in({"delete", "HKCU\\a\\b", "DROP"}).status, 0);
  // A trailing backslash and a lower-case root name are accepted; C is listed as an empty subkey.
  EXPECT_EQ(in({"query", "hkcu\\a\\b\\"}).out, "HKEY_CURRENT_USER\\A\\B\n    keep    REG_SZ    1\n\nHKEY_CURRENT_USER\\A\\B\\C\n");
  // Deleting A takes its subkeys with it, so C is not found afterwards.
  EXPECT_EQ(in({"delete", "HKCU\\A"}).status, 0);
  ProgramRun gone = in({"query", "HKCU\\A\\B\\C"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "vnreg: HKEY_CURRENT_USER\\A\\B\\C: not found\n");
  // The root key itself stays and now lists nothing below it.
  EXPECT_EQ(in({"query", "HKCU"}).out, "HKEY_CURRENT_USER\n");
}

TEST_F(Vnreg, RefusesWhatItCannotDo) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* error;  // part of standard error
  };
  // "a\\\\b" has an empty path component; 4294967296 is 2^32, one past the largest 32-bit value;
  // "abc" has an odd number of digits.
  const Case cases[] = {
      {{"query", "HKCU\\Missing"}, 1, "not found"},
      {{"delete", "HKCU\\Missing"}, 1, "not found"},
      {{"delete", "HKCU", "missing"}, 1, "not found"},
      {{"delete", "HKEY_USERS"}, 1, "a root key cannot be deleted"},
      {{"set", "HKCU\\a\\\\b", "n", "REG_SZ", "x"}, 1, "invalid key"},
      {{"set", "HKCU\\K", "n", "REG_WORD", "1"}, 2, "unknown type: REG_WORD"},
      {{"set", "HKCU\\K", "n", "REG_DWORD", "12x"}, 2, "not a 32-bit number"},
      {{"set", "HKCU\\K", "n", "REG_DWORD", "4294967296"}, 2, "not a 32-bit number"},
      {{"set", "HKCU\\K", "n", "REG_BINARY", "abc"}, 2, "hexadecimal digits"},
      {{"set", "HKEY_NOWHERE\\K", "n", "REG_SZ", "x"}, 2, "not a key of a root"},
      {{"set", "HKCU\\K", "n", "REG_SZ"}, 2, "wrong number of arguments"},
      {{"frobnicate", "HKCU"}, 2, "unknown command"},
      {{"--verbose", "query", "HKCU"}, 2, "unknown option"},
      {{}, 2, "no command"},
  };
  for (const Case& c : cases) {
    ProgramRun r = in(c.arguments);
    // A short label, the first two arguments, for the failure messages.
    std::string what = c.arguments.empty() ? "(none)" : c.arguments[0] + " " + (c.arguments.size() > 1 ? c.arguments[1] : "");
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << what << ": " << r.err;
    // A refusal prints nothing on standard output.
    EXPECT_EQ(r.out, "") << what;
  }
  // Nothing was created by the refused writes.
  EXPECT_EQ(in({"query", "HKCU"}).out, "HKEY_CURRENT_USER\n");
}

TEST_F(Vnreg, HelpAndTheDefaultRoot) {
  // Called without in(), so no root is given.
  ProgramRun help = vnreg({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 only matches at the start, so this checks that the output begins with
  // the usage line.
  EXPECT_EQ(help.out.rfind("Usage: vnreg", 0), 0u);
  // Without --root, $VANTIC_ROOT names the device.
  ASSERT_EQ(vnreg({"set", "HKCU\\Env", "v", "REG_SZ", "yes"}, root.path()).status, 0);
  // The "--root=DIR" form reads the same device the environment variable named, so the value set
  // through it is found.
  ProgramRun r = vnreg({"--root=" + root.path(), "query", "HKCU\\Env"});
  EXPECT_EQ(r.out, "HKEY_CURRENT_USER\\Env\n    v    REG_SZ    yes\n");
}

}  // namespace
}  // namespace vantic
