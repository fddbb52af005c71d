// What the path rows refuse to destroy: files a handle holds open (in this
// runtime or another one on the same device root), read-only entries, and
// the device's own stores; and the case-only rename a move allows.
#include <sys/stat.h>
#include <unistd.h>

#include "files_fixture.h"
#include "platform/registry.h"

namespace vantic {
namespace {

using testing::exists;
using testing::FilesTest;
using testing::integer;
using testing::text;

// One row that would destroy or replace the file `\target.txt`.
struct DestroyingRow {
  const char* what;
  const char* name;
  std::vector<std::u16string> args;
};

const std::vector<DestroyingRow>& destroyingRows() {
  static const std::vector<DestroyingRow> rows = {
      {"delete", "file_delete", {u"\\target.txt"}},
      {"move", "file_move", {u"\\target.txt", u"\\moved.txt"}},
      {"move to", "file_move_to", {u"\\moved.txt", u"\\target.txt"}},
      {"rename the case", "file_move", {u"\\target.txt", u"\\TARGET.txt"}},
      {"copy with replace", "file_copy", {u"\\other.txt", u"\\target.txt", u"0"}},
      {"copy to with replace", "file_copy_to", {u"\\target.txt", u"\\other.txt", u"0"}},
  };
  return rows;
}

class FileProtectionTest : public FilesTest {
 protected:
  int32_t callRow(const DestroyingRow& row) { return callRow(machine, row); }
  int32_t callRow(Machine& on, const DestroyingRow& row) {
    std::vector<Value> args;
    for (const std::u16string& a : row.args) args.push_back(a == u"0" ? integer(0) : text(a));
    Value v = vantic::testing::callRow(on, row.name, args);
    return v.asInt();
  }
  // The target is still there with `content`, under its own name.
  void expectIntact(const std::string& content) {
    EXPECT_EQ(contentOf("target.txt"), content);
    EXPECT_FALSE(exists(native("moved.txt")));
  }
  void reset() {
    for (const char* name : {"target.txt", "TARGET.txt", "moved.txt"}) std::remove(native(name).c_str());
    put("target.txt", "old");
    put("other.txt", "replacement");
  }
};

TEST_F(FileProtectionTest, AnOpenFileIsNeitherDestroyedNorReplaced) {
  for (const DestroyingRow& row : destroyingRows()) {
    SCOPED_TRACE(row.what);
    reset();
    int32_t handle = open(u"\\target.txt", 0, 2);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(callRow(row), 0);
    // What the handle writes afterwards reaches the file.
    EXPECT_EQ(callInt("file_write_text", {integer(handle), text(u"new"), integer(-1)}), 3);
    callInt("file_flush", {integer(handle)});
    expectIntact("new");
    call("file_close", {integer(handle)});
    // Closed, the same row goes through.
    EXPECT_NE(callRow(row), 0);
  }
}

TEST_F(FileProtectionTest, AFileOpenInAnotherRuntimeIsNotDestroyed) {
  // A second runtime on the same device root: its own Machine, its own handles.
  Machine other;
  ASSERT_EQ(bindAllBuiltins(other.builtins()), 0);
  other.setService<DeviceFiles>(&root.files());
  for (const DestroyingRow& row : destroyingRows()) {
    SCOPED_TRACE(row.what);
    reset();
    Value handle = vantic::testing::callRow(other, "file_open", {text(u"\\target.txt"), integer(0), integer(0)});
    ASSERT_GT(handle.asInt(), 0);
    EXPECT_EQ(callRow(row), 0);
    expectIntact("old");
    vantic::testing::callRow(other, "file_close", {handle});
    EXPECT_NE(callRow(row), 0);
  }
}

TEST_F(FileProtectionTest, AFolderHoldingAnOpenFileDoesNotMove) {
  ASSERT_NE(callInt("file_create_dir", {text(u"\\folder")}), 0);
  put("folder/inside.txt", "in");
  int32_t handle = open(u"\\folder\\inside.txt", 0, 0);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(callInt("file_move", {text(u"\\folder"), text(u"\\elsewhere")}), 0);
  EXPECT_TRUE(exists(native("folder/inside.txt")));
  call("file_close", {integer(handle)});
  EXPECT_NE(callInt("file_move", {text(u"\\folder"), text(u"\\elsewhere")}), 0);
}

// These run as root in CI, where the system itself would allow all of them.
TEST_F(FileProtectionTest, ReadOnlyEntriesStayAsTheyAre) {
  for (const DestroyingRow& row : destroyingRows()) {
    if (std::string(row.name).find("move") != std::string::npos) continue;  // a read-only file may move
    SCOPED_TRACE(row.what);
    reset();
    ASSERT_EQ(chmod(native("target.txt").c_str(), 0444), 0);
    EXPECT_EQ(callRow(row), 0);
    expectIntact("old");
    ASSERT_EQ(chmod(native("target.txt").c_str(), 0644), 0);
  }
  reset();
  ASSERT_EQ(chmod(native("target.txt").c_str(), 0444), 0);
  struct OpenCase {
    int32_t flags;
    bool opens;
  };
  const OpenCase opens[] = {{0x0000, true}, {0x0001, false}, {0x0002, false}, {0x1000, false}, {0x3002, false}};
  for (const OpenCase& c : opens) {
    SCOPED_TRACE(::testing::Message() << "flags 0x" << std::hex << c.flags);
    int32_t handle = open(u"\\target.txt", 0, c.flags);
    EXPECT_EQ(handle > 0, c.opens);
    if (handle > 0) call("file_close", {integer(handle)});
    expectIntact("old");
  }
  // A read-only folder is not removed, even when empty.
  ASSERT_EQ(mkdir(native("shut").c_str(), 0555), 0);
  EXPECT_EQ(callInt("file_remove_dir", {text(u"\\shut")}), 0);
  EXPECT_TRUE(exists(native("shut")));
  // A read-only file moves and keeps its attribute.
  EXPECT_NE(callInt("file_move", {text(u"\\target.txt"), text(u"\\moved.txt")}), 0);
  EXPECT_EQ(callInt("file_attributes", {text(u"\\moved.txt")}), 0x21);
}

TEST_F(FileProtectionTest, AMoveChangesTheCaseOfAName) {
  struct Case {
    const char* row;
    std::u16string from, to;
    const char* nameAfter;
  };
  const Case cases[] = {
      {"file_move", u"\\case.txt", u"\\CASE.TXT", "CASE.TXT"},
      {"file_move_to", u"\\Case.txt", u"\\case.txt", "Case.txt"},  // destination first
      {"file_move", u"\\temp\\..\\case.txt", u"\\Case.txt", "Case.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    for (const char* name : {"case.txt", "CASE.TXT", "Case.txt"}) std::remove(native(name).c_str());
    put("case.txt", "kept");
    EXPECT_NE(callInt(c.row, {text(c.from), text(c.to)}), 0);
    EXPECT_EQ(contentOf(c.nameAfter), "kept");
    EXPECT_EQ(callText("file_find", {integer(1), text(u"\\case.*")}), utf16FromUtf8(c.nameAfter));
    EXPECT_EQ(callText("file_find", {integer(0), text(u"")}), u"");
  }
  // Another file of that name in another case is still never replaced.
  put("a.txt", "a");
  put("b.txt", "b");
  EXPECT_EQ(callInt("file_move", {text(u"\\a.txt"), text(u"\\B.TXT")}), 0);
  EXPECT_EQ(contentOf("b.txt"), "b");
}

TEST_F(FileProtectionTest, TheStoresAreHeldBySystem) {
  {
    Registry registry(root.files());
    ASSERT_EQ(registry.openStatus(), RegistryStatus::kSuccess);
  }
  put("other.txt", "not a database");
  const std::u16string stores[] = {u"\\Windows\\registry.db", u"\\windows\\REGISTRY.DB", u"\\Windows\\objectstore.db",
                                   u"\\Windows\\registry.db-journal", u"\\Windows\\registry.db-wal",
                                   u"\\Windows\\objectstore.db-shm"};
  for (const std::u16string& store : stores) {
    SCOPED_TRACE(utf8FromUtf16(store));
    EXPECT_EQ(callInt("file_delete", {text(store)}), 0);
    EXPECT_EQ(callInt("file_move", {text(store), text(u"\\moved.db")}), 0);
    EXPECT_EQ(callInt("file_move", {text(u"\\other.txt"), text(store)}), 0);
    EXPECT_EQ(callInt("file_copy", {text(u"\\other.txt"), text(store), integer(0)}), 0);
    EXPECT_EQ(callInt("file_create_dir", {text(store)}), 0);
    for (int32_t flags : {0x0001, 0x0002, 0x1000, 0x3001}) EXPECT_EQ(open(store, 0, flags), -1) << flags;
  }
  // The same files by their native paths, and the folder that holds them.
  EXPECT_EQ(callInt("file_delete", {text(utf16FromUtf8(native("Windows/registry.db")))}), 0);
  EXPECT_EQ(callInt("file_move", {text(u"\\Windows"), text(u"\\Old Windows")}), 0);
  EXPECT_EQ(callInt("file_move", {text(utf16FromUtf8(root.path())), text(utf16FromUtf8(root.path() + "-moved"))}), 0);
  // Reading them is harmless.
  int32_t reader = open(u"\\Windows\\registry.db", 0, 0);
  EXPECT_GT(reader, 0);
  call("file_close", {integer(reader)});
  EXPECT_TRUE(exists(native("Windows/registry.db")));
  EXPECT_FALSE(exists(native("Windows/registry.db-journal")));
  EXPECT_FALSE(exists(native("moved.db")));
  // Other files in the folder are ordinary files.
  put("Windows/mine.txt", "x");
  EXPECT_NE(callInt("file_delete", {text(u"\\Windows\\mine.txt")}), 0);
}

// A link that leads to a store is the store: nothing writes through it.
TEST_F(FileProtectionTest, AStoreReachedThroughALinkIsHeldToo) {
  {
    Registry registry(root.files());
    ASSERT_EQ(registry.openStatus(), RegistryStatus::kSuccess);
  }
  ASSERT_EQ(symlink(native("Windows/registry.db").c_str(), native("link.db").c_str()), 0);
  put("other.txt", "not a database");
  for (int32_t flags : {0x0001, 0x0002, 0x1000, 0x3001}) EXPECT_EQ(open(u"\\link.db", 0, flags), -1) << flags;
  EXPECT_EQ(callInt("file_copy", {text(u"\\other.txt"), text(u"\\link.db"), integer(0)}), 0);
  Registry registry(root.files());
  EXPECT_EQ(registry.openStatus(), RegistryStatus::kSuccess);
  EXPECT_EQ(registry.writeText(RegistryRoot::CurrentUser, u"Software", u"after", u"1"), RegistryStatus::kSuccess);
}

TEST_F(FileProtectionTest, AnsiTextEndsAtItsFirstZero) {
  int32_t handle = open(u"\\zero.bin", 0, 0x1002);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(callInt("file_write_text", {integer(handle), text(std::u16string(u"a\0b", 3)), integer(-1)}), 3);
  call("file_close", {integer(handle)});
  EXPECT_EQ(bytesOf("zero.bin"), (testing::Bytes{'a', 0, 0}));
}

}  // namespace
}  // namespace vantic
