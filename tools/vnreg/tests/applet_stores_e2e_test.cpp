// A compiled applet run by vnrun uses the registry and the object store of
// its device root, and vnreg shows what it wrote: vncc, vnrun and vnreg as
// real processes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "child_process.h"
#include "platform/tests/temp_device_root.h"

namespace vantic {
namespace {

using testing::ProgramRun;
using testing::runProgram;

// The applet reads Port from root 2, which the test seeds as HKLM\Comm before running it, and
// reads "player" back through "SOFTWARE\\compiled game", so the expected output depends on both
// the seed and case-insensitive lookup.
constexpr const char* kProgram = R"(// Registry and database rows from a compiled applet.
void main() {
  string key = "Software\\Compiled Game";
  reg_write_string(1, key, "Player", "Ada");
  reg_write_binary(1, key, "Scores", "0102ff");
  int port = reg_read_int(2, "Comm", "Port");
  reg_write_int(1, key, "Port seen", port);
  reg_write_string(1, key, "Player read", reg_read_string(1, "SOFTWARE\\compiled game", "player"));

  int db = db_create("Scores", 5);
  db_open(db, "");
  db_write_prop(0, 3, 1, 40 + port);
  db_write_prop(0, 31, 2, "second");
  db_seek(4, 0);
  reg_write_string(1, key, "Last record", db_read_prop(31, 2));
  db_seek(2, 0);
  reg_write_int(1, key, "First record", db_read_prop(3, 1));
  reg_write_int(1, key, "Records", db_record_count(0));
  db_close();
}
)";

// The order is needed: the seed must exist before vnrun starts, and the query after it sees "First
// record" as 40 + 3 = 43 from the seeded port.
TEST(AppletStores, VnregShowsWhatACompiledAppletWrote) {
  testing::TempDeviceRoot root;
  std::string source = root.path() + "/My Documents/game.vn";
  std::string applet = root.path() + "/My Documents/game.app";
  std::ofstream(source) << kProgram;

  ProgramRun seed = runProgram(VNREG_PROGRAM, {"--root", root.path(), "set", "HKLM\\Comm", "Port", "REG_DWORD", "3"});
  ASSERT_EQ(seed.status, 0) << seed.err;
  ProgramRun build = runProgram(VNCC_PROGRAM, {"-o", applet, source});
  ASSERT_EQ(build.status, 0) << build.err;
  // The offscreen Qt platform is set in vnrun's environment only, so the headless run needs no
  // display.
  ProgramRun run = runProgram(VNRUN_PROGRAM, {"--headless", "--root", root.path(), applet},
                              {{"QT_QPA_PLATFORM", "offscreen"}});
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  ProgramRun shown = runProgram(VNREG_PROGRAM, {"--root", root.path(), "query", "HKCU\\Software\\Compiled Game"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  // Values are listed in the order the applet wrote them; the binary "0102ff" comes back as
  // upper-case pairs and each DWORD as hex and decimal.
  EXPECT_EQ(shown.out,
            "HKEY_CURRENT_USER\\Software\\Compiled Game\n"
            "    Player    REG_SZ    Ada\n"
            "    Scores    REG_BINARY    0102FF\n"
            "    Port seen    REG_DWORD    0x00000003 (3)\n"
            "    Player read    REG_SZ    Ada\n"
            "    Last record    REG_SZ    second\n"
            "    First record    REG_DWORD    0x0000002b (43)\n"
            "    Records    REG_DWORD    0x00000002 (2)\n");
}

}  // namespace
}  // namespace vantic
