// The registry and object-store rows when SQLite fails under them: another
// process holds the write lock, the file system is full, the file is not a
// database. The applet always sees the row's failure value, and every
// write that reported success before is still there afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "builtins/all_builtins.h"
#include "builtins/test_support/call_row.h"
#include "platform/object_store.h"
#include "platform/registry.h"
#include "platform/tests/temp_device_root.h"
#include "vm/machine.h"

namespace vantic {
namespace {

namespace St = StoreStatus;
using testing::callRow;

constexpr int kHkcu = 1;
constexpr int kInt32Type = 3;

Value i(int32_t v) { return Value::ofInt(v); }
Value s(std::u16string_view text) { return Value::ofString(text); }

// An applet's machine on a device root, with its own connections to the
// stores (as a runtime has).
struct Applet {
  explicit Applet(DeviceFiles& files) {
    bindAllBuiltins(machine.builtins());
    machine.setService<DeviceFiles>(&files);
  }
  int32_t call(std::string_view row, const std::vector<Value>& args) { return callRow(machine, row, args).asInt(); }
  int32_t writeNumber(int k) { return call("reg_write_int", {i(kHkcu), s(u"Software\\Kept"), s(name(k)), i(k)}); }
  int32_t readNumber(int k) { return call("reg_read_int", {i(kHkcu), s(u"Software\\Kept"), s(name(k))}); }
  // A new record with one property; the record's identifier, or 0.
  int32_t addRecord(int k) { return call("db_write_prop", {i(0), i(kInt32Type), i(1), i(k)}); }
  static std::u16string name(int k) { return u"n" + std::u16string(1, char16_t(u'a' + k % 26)) + char16_t(u'0' + k / 26); }

  Machine machine;
};

class StoreFailures : public ::testing::Test {
 protected:
  std::string storeFile(const char* name) { return root.path() + "/Windows/" + name; }

  // Writes that succeed before anything fails: three numbers and a database
  // with two records, all opened from the applet.
  void writeEarlierValues(Applet& applet) {
    for (int k = 0; k < 3; ++k) ASSERT_EQ(applet.writeNumber(k), St::kSuccess);
    database = applet.call("db_create", {s(u"Kept"), i(7)});
    ASSERT_NE(database, 0);
    ASSERT_EQ(applet.call("db_open", {i(database), s(u"")}), database);
    ASSERT_NE(applet.addRecord(100), 0);
    ASSERT_NE(applet.addRecord(101), 0);
  }

  // What a fresh runtime finds afterwards.
  void expectEarlierValuesKept(int numbers, int records) {
    Applet later(root.files());
    for (int k = 0; k < numbers; ++k) EXPECT_EQ(later.readNumber(k), k) << k;
    EXPECT_EQ(later.call("db_record_count", {i(database)}), records);
    ASSERT_EQ(later.call("db_open", {i(database), s(u"")}), database);
    EXPECT_NE(later.call("db_seek", {i(2), i(0)}), 0);
    EXPECT_EQ(later.call("db_read_prop", {i(kInt32Type), i(1)}), 100);
  }

  testing::TempDeviceRoot root;
  int32_t database = 0;
};

// Another process (here: a second connection) holds the write lock past the
// busy time-out.
TEST_F(StoreFailures, AHeldWriteLockGivesFailureValuesAndLosesNothing) {
  // The store the machine is lent outlives the machine and its open database.
  ObjectStore lent(root.files());
  Applet applet(root.files());
  writeEarlierValues(applet);
  applet.machine.setService<ObjectStore>(&lent);
  ASSERT_EQ(applet.call("db_open", {i(database), s(u"")}), database);

  for (const char* file : {"registry.db", "objectstore.db"}) {
    SCOPED_TRACE(file);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile(file).c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Each write waits for the busy time-out, then gives up.
    if (std::string(file) == "registry.db") {
      EXPECT_EQ(applet.writeNumber(0), St::kBusy);
    } else {
      EXPECT_EQ(applet.addRecord(102), 0);
      EXPECT_EQ(lent.status(), St::kBusy);
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
  }
  expectEarlierValuesKept(3, 2);
  // With the lock gone, writing works again.
  EXPECT_EQ(applet.writeNumber(3), St::kSuccess);
  EXPECT_NE(applet.addRecord(103), 0);
  EXPECT_EQ(lent.status(), St::kSuccess);
}

// The file system refuses to let the files grow (a file-size limit stands in
// for a full disk): writes fail with a status, and a fresh runtime finds
// exactly the writes that reported success.
TEST_F(StoreFailures, AFullFileSystemGivesFailureValuesAndLosesNothing) {
  {
    Applet applet(root.files());
    writeEarlierValues(applet);
  }
  struct Outcome {
    int32_t numbersWritten = 0, numberFailure = 0;
    int32_t recordsWritten = 0;
  };
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    Outcome out;
    {
      Applet applet(root.files());
      // Both stores are open before the limit comes.
      applet.call("db_open", {i(database), s(u"")});
      applet.readNumber(0);
      uintmax_t largest = 0;
      for (const auto& entry : std::filesystem::directory_iterator(root.path() + "/Windows")) {
        largest = std::max<uintmax_t>(largest, entry.file_size());
      }
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{rlim_t(largest + 96 * 1024), rlim_t(largest + 96 * 1024)};
      setrlimit(RLIMIT_FSIZE, &limit);
      for (int k = 3; k < 1000; ++k) {
        int32_t status = applet.writeNumber(k);
        if (status != St::kSuccess) {
          out.numberFailure = status;
          break;
        }
        ++out.numbersWritten;
      }
      for (int k = 0; k < 1000 && applet.addRecord(200 + k) != 0; ++k) ++out.recordsWritten;
    }
    (void)!write(fds[1], &out, sizeof out);
    _exit(0);
  }
  close(fds[1]);
  Outcome out;
  ASSERT_EQ(read(fds[0], &out, sizeof out), ssize_t(sizeof out));
  close(fds[0]);
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  ASSERT_TRUE(WIFEXITED(wstatus));

  EXPECT_NE(out.numberFailure, St::kSuccess) << "the file-size limit never stopped a write";
  EXPECT_TRUE(out.numberFailure == St::kDiskFull || out.numberFailure == St::kIoFailed) << out.numberFailure;
  EXPECT_LT(out.recordsWritten, 1000);
  expectEarlierValuesKept(3 + out.numbersWritten, 2 + out.recordsWritten);
  Applet later(root.files());
  EXPECT_EQ(later.readNumber(3 + out.numbersWritten), 0) << "the failed write left nothing behind";
}

// A store file that is not a database: every row fails, and the file is
// left as it was.
TEST_F(StoreFailures, AFileThatIsNotADatabaseFailsEveryRowAndStaysAsItWas) {
  const std::string garbage(4096, 'x');
  for (const char* file : {"registry.db", "objectstore.db"}) std::ofstream(storeFile(file)) << garbage;
  Applet applet(root.files());
  EXPECT_EQ(applet.writeNumber(0), St::kBadDatabase);
  EXPECT_EQ(applet.readNumber(0), 0);
  EXPECT_EQ(applet.call("db_create", {s(u"Any"), i(1)}), 0);
  EXPECT_EQ(applet.call("db_enum", {i(1), i(0)}), -1);
  for (const char* file : {"registry.db", "objectstore.db"}) {
    std::ifstream in(storeFile(file));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage) << file;
  }
}

}  // namespace
}  // namespace vantic
