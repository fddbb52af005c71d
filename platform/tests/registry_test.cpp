/*
 * Tests the SQLite-backed registry through a fixture that gives each test a fresh temporary device
 * root and a Registry over its files, with helpers that create and open keys below CurrentUser.
 * The tests cover several things: values of every type read back byte for byte, also from a second
 * connection; paths and names that match without regard to case but keep their case; whole-tree
 * deletion, checked against the database tables themselves; the status code of each bad call; size
 * queries; enumeration order; and names that cannot alter the statements. Two further tests run
 * writer processes side by side and kill them mid-write, then check that only whole writes remain.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

#include "store_writer_process.h"
#include "temp_device_root.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

namespace St = RegistryStatus;
using Bytes = std::vector<uint8_t>;

class RegistryTest : public ::testing::Test {
 protected:
  // A failed createKey only marks the test failed, because EXPECT_EQ is not fatal. The key is
  // still returned as createKey left it, so later calls on it report their own failures.
  RegistryKey create(std::u16string_view path, RegistryRoot root = RegistryRoot::CurrentUser) {
    RegistryKey key;
    EXPECT_EQ(registry.createKey(Registry::rootKey(root), path, key), St::kSuccess);
    return key;
  }
  // Returns the status unchecked so that tests can expect kNotFound or other failures.
  int32_t open(std::u16string_view path, RegistryKey& key) {
    return registry.openKey(Registry::rootKey(RegistryRoot::CurrentUser), path, key);
  }

  // Must stay declared before registry: members are built in order, and registry is built from
  // root.files().
  testing::TempDeviceRoot root;
  Registry registry{root.files()};
};

TEST_F(RegistryTest, LivesInTheDeviceRootsWindowsFolder) {
  EXPECT_EQ(registry.openStatus(), St::kSuccess);
  EXPECT_EQ(registry.file(), root.path() + "/Windows/registry.db");
}

TEST_F(RegistryTest, EveryTypeReadsBackAsWritten) {
  struct Case {
    const char* what;
    uint32_t type;
    Bytes data;
  };
  // The cases include an empty binary, a type number the store does not know, a 64-bit number
  // given as raw bytes, and text without a full terminator. Each must come back unchanged, so
  // setValue may not check or reshape data by its type.
  const Case cases[] = {
      {"text", RegistryType::kText, registryTextData(u"h\u00e9llo")},
      {"number", RegistryType::kNumber, registryNumberData(0xDEADBEEF)},
      {"binary", RegistryType::kBinary, {0x00, 0xFF, 0x10, 0x00}},
      {"empty binary", RegistryType::kBinary, {}},
      {"none", RegistryType::kNone, {1, 2, 3}},
      {"multi text", RegistryType::kMultiText, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
      {"64-bit number", RegistryType::kNumber64, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"type the store does not know", 0x12345678, {9, 9}},
      {"text without terminator", RegistryType::kText, {'x', 0}},
  };
  RegistryKey key = create(u"Software\\Types");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case label doubles as the value name, so each case writes its own value under the same
    // key.
    std::u16string name = utf16FromUtf8(c.what);
    ASSERT_EQ(registry.setValue(key, name, c.type, c.data), St::kSuccess);
    RegistryValue back;
    ASSERT_EQ(registry.readValue(key, name, back), St::kSuccess);
    EXPECT_EQ(back.name, name);
    EXPECT_EQ(back.type, c.type);
    EXPECT_EQ(back.data, c.data);
  }
  // And from a second connection to the same file.
  Registry again{root.files()};
  RegistryKey key2;
  // A lower-case path from a separate Registry shows that the values reached the file and that
  // matching ignores case.
  ASSERT_EQ(again.openKey(Registry::rootKey(RegistryRoot::CurrentUser), u"software\\types", key2),
            St::kSuccess);
  std::vector<RegistryValue> all;
  ASSERT_EQ(again.values(key2, all), St::kSuccess);
  ASSERT_EQ(all.size(), std::size(cases));
  // The comparison goes by index, so values() must list the values in the order they were written.
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].data, cases[i].data);
}

TEST_F(RegistryTest, PathsAndNamesMatchWithoutRegardToCaseAndKeepTheirCase) {
  bool created = false;
  RegistryKey key;
  // The created flag reports whether the last component was new. The path holds a non-ASCII
  // letter, so the case test reaches beyond ASCII.
  ASSERT_EQ(registry.createKey(Registry::rootKey(RegistryRoot::CurrentUser), u"Software\\\u00c4rger\\Vantic",
                               key, &created),
            St::kSuccess);
  EXPECT_TRUE(created);

  RegistryKey same;
  // The letters differ in case, including the umlaut, yet the same key id comes back.
  ASSERT_EQ(open(u"SOFTWARE\\\u00e4RGER\\vantic", same), St::kSuccess);
  EXPECT_EQ(same.id, key.id);
  // A leading and a trailing backslash are accepted and ignored, and created stays false for an
  // existing key.
  ASSERT_EQ(registry.createKey(Registry::rootKey(RegistryRoot::CurrentUser), u"\\software\\\u00e4rger\\VANTIC\\",
                               same, &created),
            St::kSuccess);
  EXPECT_FALSE(created);
  EXPECT_EQ(same.id, key.id);

  std::u16string stored;
  ASSERT_EQ(registry.keyPath(same, stored), St::kSuccess);
  // keyPath gives the case used at creation, with no leading backslash.
  EXPECT_EQ(stored, u"Software\\\u00c4rger\\Vantic");
  ASSERT_EQ(registry.keyPath(Registry::rootKey(RegistryRoot::Users), stored), St::kSuccess);
  // The path of a root key itself is empty.
  EXPECT_EQ(stored, u"");

  std::vector<std::u16string> names;
  RegistryKey software;
  ASSERT_EQ(open(u"software", software), St::kSuccess);
  ASSERT_EQ(registry.subKeyNames(software, names), St::kSuccess);
  EXPECT_EQ(names, std::vector<std::u16string>{u"\u00c4rger"});

  ASSERT_EQ(registry.setValue(key, u"Colour", RegistryType::kNumber, registryNumberData(1)), St::kSuccess);
  // The second write names the same value in other case. It replaces the data but keeps the first
  // name's case, so one value remains: "Colour" holding 2.
  ASSERT_EQ(registry.setValue(key, u"COLOUR", RegistryType::kNumber, registryNumberData(2)), St::kSuccess);
  std::vector<RegistryValue> values;
  ASSERT_EQ(registry.values(key, values), St::kSuccess);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].name, u"Colour");
  EXPECT_EQ(values[0].data, registryNumberData(2));

  // Roots are separate trees.
  RegistryKey other;
  // LocalMachine has no Software key even though CurrentUser has one.
  EXPECT_EQ(registry.openKey(Registry::rootKey(RegistryRoot::LocalMachine), u"Software", other), St::kNotFound);
}

TEST_F(RegistryTest, DeletingAKeyRemovesItsWholeTreeAndNothingElse) {
  // Creating the leaf also creates App and App\Deep, so the later create(u"App") opens the
  // existing key.
  RegistryKey leaf = create(u"App\\Deep\\Deeper");
  // AppOther shares the prefix "App", so the delete must not match by prefix.
  RegistryKey sibling = create(u"AppOther");
  RegistryKey app = create(u"App");
  ASSERT_EQ(registry.setValue(leaf, u"v", RegistryType::kNumber, registryNumberData(1)), St::kSuccess);
  ASSERT_EQ(registry.setValue(app, u"v", RegistryType::kNumber, registryNumberData(2)), St::kSuccess);
  ASSERT_EQ(registry.setValue(sibling, u"v", RegistryType::kNumber, registryNumberData(3)), St::kSuccess);

  ASSERT_EQ(registry.deleteKey(Registry::rootKey(RegistryRoot::CurrentUser), u"APP"), St::kSuccess);
  RegistryKey key;
  EXPECT_EQ(open(u"App", key), St::kNotFound);
  EXPECT_EQ(open(u"App\\Deep\\Deeper", key), St::kNotFound);
  RegistryValue value;
  // The sibling's value survives the delete of APP.
  EXPECT_EQ(registry.readValue(sibling, u"v", value), St::kSuccess);

  // Keys and values below are gone from the file, not only unreachable.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(registry.file().c_str(), &db), SQLITE_OK);
  // Runs a single-row query and returns its first column as an integer.
  auto count = [&](const char* sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
    int n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
  };
  // App, Deep and Deeper are gone, which leaves only the root rows and AppOther.
  EXPECT_EQ(count("SELECT count(*) FROM registry_keys"), 5);  // four roots and AppOther
  // Only AppOther's value is left. The values of App and Deeper were removed along with their
  // keys.
  EXPECT_EQ(count("SELECT count(*) FROM registry_values"), 1);
  sqlite3_close(db);

  // A recreated key is a new key: the old handle stays deleted.
  RegistryKey recreated = create(u"App");
  // Ids are not reused, so a handle from before the delete cannot reach the new key.
  EXPECT_NE(recreated.id, app.id);
  // The stale handle yields kKeyDeleted instead of writing into the recreated App.
  EXPECT_EQ(registry.setValue(app, u"v", RegistryType::kNumber, registryNumberData(1)), St::kKeyDeleted);
}

TEST_F(RegistryTest, StatusCodes) {
  RegistryKey key = create(u"Status");
  ASSERT_EQ(registry.setValue(key, u"n", RegistryType::kNumber, registryNumberData(7)), St::kSuccess);
  RegistryKey gone = create(u"Gone");
  ASSERT_EQ(registry.deleteKey(Registry::rootKey(RegistryRoot::CurrentUser), u"Gone"), St::kSuccess);
  const RegistryKey hkcu = Registry::rootKey(RegistryRoot::CurrentUser);
  RegistryKey out;
  RegistryValue value;
  std::u16string name;
  std::u16string longComponent(256, u'k');

  struct Case {
    const char* what;
    int32_t status;
    int32_t expected;
  };
  // Each status is computed as the array is built, in listed order, so later calls see what
  // earlier ones did. Key "Status" has no subkeys, so index 0 is already past the end. It has only
  // the value n, so value index 1 is past the end. "a\\b" has an empty inner component, unlike the
  // leading and trailing backslashes accepted elsewhere.
  const Case cases[] = {
      {"open missing key", registry.openKey(hkcu, u"Nope", out), St::kNotFound},
      {"open below missing key", registry.openKey(hkcu, u"Nope\\Sub", out), St::kNotFound},
      {"read missing value", registry.readValue(key, u"missing", value), St::kNotFound},
      {"delete missing value", registry.deleteValue(key, u"missing"), St::kNotFound},
      {"delete missing key", registry.deleteKey(hkcu, u"Nope"), St::kNotFound},
      {"delete a root key", registry.deleteKey(hkcu, u""), St::kAccessDenied},
      {"empty path component", registry.createKey(hkcu, u"a\\\\b", out), St::kInvalidParameter},
      {"component of 256 characters", registry.createKey(hkcu, longComponent, out), St::kInvalidParameter},
      {"no key", registry.openKey(RegistryKey{}, u"a", out), St::kInvalidParameter},
      {"no root", registry.openKey(Registry::rootKey(RegistryRoot(4)), u"", out), St::kInvalidParameter},
      {"enumerate past the end", registry.enumKey(key, 0, name), St::kNoMoreItems},
      {"enumerate values past the end", registry.enumValue(key, 1, value), St::kNoMoreItems},
      {"write to a deleted key", registry.setValue(gone, u"x", 4, registryNumberData(1)), St::kKeyDeleted},
      {"read from a deleted key", registry.readValue(gone, u"x", value), St::kKeyDeleted},
      {"create below a deleted key", registry.createKey(gone, u"x", out), St::kKeyDeleted},
  };
  // Reports the case label with any mismatch, since one loop checks all the cases.
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
  // The one-call helpers check the type.
  uint32_t number = 0;
  ASSERT_EQ(registry.writeText(RegistryRoot::Users, u"T", u"t", u"x"), St::kSuccess);
  // t holds text, so reading it as a number fails with kInvalidParameter instead of converting it.
  EXPECT_EQ(registry.readNumber(RegistryRoot::Users, u"T", u"t", number), St::kInvalidParameter);
  // A component of exactly 255 characters is fine.
  EXPECT_EQ(registry.createKey(hkcu, std::u16string(255, u'k'), out), St::kSuccess);
}

TEST_F(RegistryTest, QueryTellsTheSizeThenReads) {
  RegistryKey key = create(u"Size");
  // Three UTF-16 units plus a terminator give 4 × 2 = 8 bytes.
  Bytes stored = registryTextData(u"abc");  // 8 bytes with the terminator
  ASSERT_EQ(registry.setValue(key, u"", RegistryType::kText, stored), St::kSuccess);

  uint32_t type = 0, size = 0;
  // A null buffer asks only for the type and the size.
  ASSERT_EQ(registry.queryValue(key, u"", &type, nullptr, &size), St::kSuccess);
  EXPECT_EQ(type, RegistryType::kText);
  EXPECT_EQ(size, 8u);

  uint8_t small[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  size = sizeof small;
  // With 4 bytes of room for 8, the call gives kMoreData, sets size to the 8 needed, and leaves
  // the buffer untouched.
  EXPECT_EQ(registry.queryValue(key, u"", &type, small, &size), St::kMoreData);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(small[0], 0xAA);  // nothing copied

  uint8_t buffer[16] = {};
  size = sizeof buffer;
  // On success, size is set to the number of bytes copied, not the buffer's 16.
  ASSERT_EQ(registry.queryValue(key, u"", &type, buffer, &size), St::kSuccess);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(Bytes(buffer, buffer + size), stored);

  // The default value is the empty name; a leading "\" names the same key.
  std::u16string text;
  // readText drops the terminator, and the path matches Size despite the leading backslash and
  // lower case.
  EXPECT_EQ(registry.readText(RegistryRoot::CurrentUser, u"\\size", u"", text), St::kSuccess);
  EXPECT_EQ(text, u"abc");
}

TEST_F(RegistryTest, EnumeratesKeysByNameAndValuesInOrderOfCreation) {
  RegistryKey key = create(u"Enum");
  create(u"Enum\\beta");
  create(u"Enum\\Alpha");
  create(u"Enum\\gamma\\inner");
  for (std::u16string_view name : {u"z", u"a", u"m"}) {
    ASSERT_EQ(registry.setValue(key, name, RegistryType::kNumber, registryNumberData(0)), St::kSuccess);
  }
  std::vector<std::u16string> keys;
  std::u16string name;
  for (uint32_t i = 0; registry.enumKey(key, i, name) == St::kSuccess; ++i) keys.push_back(name);
  // Subkeys come sorted by name without regard to case, and only direct children are listed, so
  // inner is absent.
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));
  std::vector<std::u16string> values;
  RegistryValue value;
  for (uint32_t i = 0; registry.enumValue(key, i, value) == St::kSuccess; ++i) values.push_back(value.name);
  // Values keep the order in which they were created, z, a, m, not an alphabetical one.
  EXPECT_EQ(values, (std::vector<std::u16string>{u"z", u"a", u"m"}));
}

TEST_F(RegistryTest, NamesNeverChangeWhatTheStatementsDo) {
  // The text is used as a key path, a value name and data, and each must be stored literally.
  const std::u16string hostile = u"x'); DROP TABLE registry_values; --";
  RegistryKey key = create(hostile);
  ASSERT_EQ(registry.setValue(key, hostile, RegistryType::kText, registryTextData(hostile)), St::kSuccess);
  ASSERT_EQ(registry.setValue(key, u"%", RegistryType::kNumber, registryNumberData(1)), St::kSuccess);
  std::u16string text;
  ASSERT_EQ(registry.readText(RegistryRoot::CurrentUser, hostile, hostile, text), St::kSuccess);
  EXPECT_EQ(text, hostile);
  RegistryValue value;
  // With % and _ as SQL LIKE wildcards, a match by pattern would let "_" find "%". kNotFound shows
  // the lookup is exact.
  EXPECT_EQ(registry.readValue(key, u"_", value), St::kNotFound);  // no pattern matching either
}

TEST(RegistryFile, AFileThatIsNotARegistryIsRefused) {
  testing::TempDeviceRoot root;
  std::string path = root.path() + "/Windows/registry.db";
  // Fills the registry path with 4096 bytes that are not a database.
  std::ofstream(path) << std::string(4096, 'x');
  Registry registry{root.files()};
  EXPECT_NE(registry.openStatus(), St::kSuccess);
  RegistryKey key;
  // The failed open carries over, so later calls fail too.
  EXPECT_NE(registry.createKey(Registry::rootKey(RegistryRoot::CurrentUser), u"a", key), St::kSuccess);
}

TEST(RegistryProcesses, TwoWritersAtOnceLoseNothing) {
  testing::TempDeviceRoot root;
  std::string file = root.path() + "/Windows/registry.db";
  constexpr int kCount = 60;
  // Each child runs the count mode, writing 60 numbered values under Writers\<prefix>, at the same
  // time as the other.
  pid_t first = testing::startWriter({file, "count", "First", std::to_string(kCount)});
  pid_t second = testing::startWriter({file, "count", "Second", std::to_string(kCount)});
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(testing::waitExit(first), 0);
  EXPECT_EQ(testing::waitExit(second), 0);

  Registry registry{file};
  for (std::u16string prefix : {u"First", u"Second"}) {
    RegistryKey key;
    ASSERT_EQ(registry.openKey(Registry::rootKey(RegistryRoot::CurrentUser), u"Writers\\" + prefix, key),
              St::kSuccess);
    std::vector<RegistryValue> values;
    ASSERT_EQ(registry.values(key, values), St::kSuccess);
    // Every write from both processes is present. None was lost to the other's transactions.
    ASSERT_EQ(values.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i) {
      // Value i is named prefix plus i and holds i, in the order written.
      EXPECT_EQ(values[size_t(i)].name, prefix + utf16FromUtf8(std::to_string(i)));
      EXPECT_EQ(values[size_t(i)].data, registryNumberData(uint32_t(i)));
    }
  }
}

// Checks that every write the killed writer made is whole: each K<n> has its
// full chain a\b\c, and a leaf's value, when there, is 4096 bytes of n mod 251.
void expectOnlyWholeWrites(const std::string& file, size_t& keysSeen) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  // SQLite's own integrity check runs on the raw file before the Registry opens it.
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);

  Registry registry{file};
  ASSERT_EQ(registry.openStatus(), St::kSuccess);
  RegistryKey kill;
  int32_t status = registry.openKey(Registry::rootKey(RegistryRoot::CurrentUser), u"Kill", kill);
  // No Kill key means the writer was killed before its first commit, which still counts as whole.
  if (status == St::kNotFound) return;
  ASSERT_EQ(status, St::kSuccess);
  std::vector<std::u16string> names;
  ASSERT_EQ(registry.subKeyNames(kill, names), St::kSuccess);
  // Keeps the count from the latest check for the caller.
  keysSeen = names.size();
  for (const std::u16string& name : names) {
    RegistryKey leaf;
    // The four keys of a round commit in one transaction, so any K<n> that exists must have its
    // full a\b\c chain.
    ASSERT_EQ(registry.openKey(kill, name + u"\\a\\b\\c", leaf), St::kSuccess) << utf8FromUtf16(name);
    RegistryValue value;
    status = registry.readValue(leaf, u"data", value);
    // The value is written after createKey in its own call, so a kill between the two leaves a
    // leaf with no value.
    if (status == St::kNotFound) continue;
    ASSERT_EQ(status, St::kSuccess);
    // Drops the leading K. For K1000 the expected byte is 1000 mod 251 = 247.
    uint8_t expected = uint8_t(std::stoul(utf8FromUtf16(name.substr(1))) % 251);
    ASSERT_EQ(value.data, Bytes(4096, expected)) << utf8FromUtf16(name);
  }
}

TEST(RegistryProcesses, AKilledWriterLeavesOnlyWholeWrites) {
  testing::TempDeviceRoot root;
  std::string file = root.path() + "/Windows/registry.db";
  size_t keysSeen = 0;
  // Twelve rounds. Round r's writer starts counting at r × 1000, so rounds use distinct K names as
  // long as each writes fewer than 1000, and the check runs after each round.
  testing::killWritersInALoop(
      12, [&](int round) { return std::vector<std::string>{file, "forever", std::to_string(round * 1000)}; },
      [&] { expectOnlyWholeWrites(file, keysSeen); });
  EXPECT_GE(keysSeen, 12u);  // at least one a round
}

}  // namespace
}  // namespace vantic
