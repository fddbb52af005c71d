/*
 * Tests ObjectStore, a store of databases and records kept in one file in the device's Windows
 * folder, together with the database handles it opens. A store creates, finds, lists and deletes
 * databases by id, name or type. An open handle keeps a current record position: seek moves it,
 * and readProperties and readProperty read the record there, while writeProperties and
 * deleteProperties address records by id. Separate ObjectStore connections to one file see each
 * other's changes, and every failing call leaves its reason in the store's status. A process test
 * kills writers in the middle of writing and then checks what is left in the file.
 */
#include "platform/object_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "store_writer_process.h"
#include "temp_device_root.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

namespace T = ObjectPropertyType;

class ObjectStoreTest : public ::testing::Test {
 protected:
  // A database of type 7 with `count` records, each holding its number as
  // property (1, int32).
  std::vector<uint32_t> fill(ObjectDatabase& db, int count) {
    std::vector<uint32_t> records;
    for (int i = 0; i < count; ++i) {
      ObjectProperty p = ObjectProperty::ofInt(1, T::kInt32, i);
      // Record id 0 asks writeProperties for a new record. The id returned is that new record's,
      // and 0 would mean the write failed.
      records.push_back(db.writeProperties(0, std::span(&p, 1)));
      EXPECT_NE(records.back(), 0u);
    }
    return records;
  }
  // Reads the count through objectInfo, so the test also fails if the id names no object.
  uint32_t recordCount(uint32_t id) {
    ObjectInfo info;
    EXPECT_TRUE(store.objectInfo(id, info));
    return info.recordCount;
  }

  testing::TempDeviceRoot root;
  // Members are built in declaration order, so root and its folders exist before the store opens
  // its file.
  ObjectStore store{root.files()};
};

TEST_F(ObjectStoreTest, DatabasesHaveANameOfAtMost31CharactersUnusedByAnother) {
  EXPECT_TRUE(store.ready());
  EXPECT_EQ(store.file(), root.path() + "/Windows/objectstore.db");
  uint32_t id = store.createDatabase(u"Contacts", 42);
  ASSERT_NE(id, 0u);
  ObjectInfo info;
  ASSERT_TRUE(store.objectInfo(id, info));
  EXPECT_EQ(info.kind, ObjectKind::kDatabase);
  EXPECT_EQ(info.name, u"Contacts");
  EXPECT_TRUE(info.nameValid);
  EXPECT_EQ(info.type, 42u);
  EXPECT_EQ(info.recordCount, 0u);
  EXPECT_EQ(info.size, 0u);

  EXPECT_EQ(store.createDatabase(u"CONTACTS", 1), 0u);  // taken, whatever the case
  EXPECT_EQ(store.createDatabase(u"", 1), 0u);
  // The limit is counted in UTF-16 units: 32 units are refused and 31 are accepted.
  EXPECT_EQ(store.createDatabase(std::u16string(32, u'n'), 1), 0u);
  EXPECT_NE(store.createDatabase(std::u16string(31, u'n'), 1), 0u);
  // Quote characters and statement text in a name are taken as ordinary characters, and the create
  // succeeds like any other valid name.
  EXPECT_NE(store.createDatabase(u"x'); DROP TABLE records; --", 1), 0u);

  auto byName = store.openByName(u"contacts");
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName->id(), id);
  EXPECT_FALSE(store.openByName(u"Missing"));
  EXPECT_FALSE(store.open(999));
  // Id 0 is what every creating call returns on failure, so opening it finds nothing.
  EXPECT_FALSE(store.open(0));
}

// Databases and records draw from one rising sequence. Each new id of either kind must be greater
// than every id seen so far.
TEST_F(ObjectStoreTest, IdentifiersAreUniqueAndNeverReused) {
  std::set<uint32_t> seen;
  uint32_t highest = 0;
  auto fresh = [&](uint32_t id) {
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(seen.insert(id).second) << id;
    EXPECT_GT(id, highest);
    highest = std::max(highest, id);
  };
  uint32_t a = store.createDatabase(u"A", 1);
  fresh(a);
  {
    auto db = store.open(a);
    for (uint32_t r : fill(*db, 3)) fresh(r);
    // *seen.rbegin() is the largest id so far, which is the third record. The record written after
    // it is deleted still gets a higher id, so a freed id is not handed out again.
    ASSERT_TRUE(db->deleteRecord(*seen.rbegin()));
    for (uint32_t r : fill(*db, 1)) fresh(r);
  }
  ASSERT_TRUE(store.deleteDatabase(a));
  fresh(store.createDatabase(u"A", 1));
  // Also for another connection to the file, later.
  ObjectStore again{root.files()};
  // A second connection continues the same sequence, so the highest id used is kept with the file.
  fresh(again.createDatabase(u"B", 1));
}

TEST_F(ObjectStoreTest, EnumeratesDatabasesByType) {
  uint32_t a = store.createDatabase(u"a", 5);
  uint32_t b = store.createDatabase(u"b", 7);
  uint32_t c = store.createDatabase(u"c", 5);
  std::vector<uint32_t> ids;
  ASSERT_TRUE(store.databasesOfType(5, ids));
  EXPECT_EQ(ids, (std::vector<uint32_t>{a, c}));
  // Type 0 matches every database, and results come in creation order. Each call replaces the
  // vector's contents instead of appending to them.
  ASSERT_TRUE(store.databasesOfType(0, ids));
  EXPECT_EQ(ids, (std::vector<uint32_t>{a, b, c}));
  ASSERT_TRUE(store.databasesOfType(6, ids));
  EXPECT_TRUE(ids.empty());
}

TEST_F(ObjectStoreTest, SeekTypes) {
  auto db = store.open(store.createDatabase(u"Seek", 7));
  auto other = store.open(store.createDatabase(u"Other", 7));
  std::vector<uint32_t> r = fill(*db, 4);
  uint32_t foreign = fill(*other, 1)[0];
  struct Step {
    uint32_t how;
    int32_t value;
    uint32_t expected;  // also where the position is afterwards, when nonzero
  };
  // The steps run in order on one handle. A step that returns 0 leaves the position where it was,
  // so after the failed lookups at steps 2 and 3 the position is still r[2] and +1 gives r[3].
  // kFromEnd counts back from the last record: 0 gives r[3] and 3 gives r[0].
  const Step steps[] = {
      {ObjectSeek::kFromCurrent, 0, r[0]},  // an opened database is at its first record
      {ObjectSeek::kById, int32_t(r[2]), r[2]},
      {ObjectSeek::kById, int32_t(foreign), 0},
      {ObjectSeek::kById, 12345, 0},
      {ObjectSeek::kFromCurrent, 1, r[3]},
      {ObjectSeek::kFromCurrent, 1, 0},  // past the end: the position stays
      {ObjectSeek::kFromCurrent, -3, r[0]},
      {ObjectSeek::kFromCurrent, -1, 0},
      {ObjectSeek::kFromBeginning, 0, r[0]},
      {ObjectSeek::kFromBeginning, 3, r[3]},
      {ObjectSeek::kFromBeginning, 4, 0},
      {ObjectSeek::kFromBeginning, -1, 0},
      {ObjectSeek::kFromEnd, 0, r[3]},
      {ObjectSeek::kFromEnd, 3, r[0]},
      {ObjectSeek::kFromEnd, 4, 0},
      {ObjectSeek::kFromCurrent, 2, r[2]},
      // Value seeks and unknown types find nothing and do not move.
      {16, 0, 0}, {32, 1, 0}, {64, 1, 0}, {128, 1, 0}, {0, 0, 0}, {3, 1, 0},
      {ObjectSeek::kFromCurrent, 0, r[2]},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    // A negative offset is passed as its uint32_t bit pattern, so -3 arrives as 0xFFFFFFFD and
    // still moves three records back.
    EXPECT_EQ(db->seek(steps[i].how, uint32_t(steps[i].value)), steps[i].expected) << "step " << i;
  }
  // Deleting the current record moves the position to the next one.
  ASSERT_TRUE(db->deleteRecord(r[2]));
  EXPECT_EQ(db->seek(ObjectSeek::kFromCurrent, 0), r[3]);
  ASSERT_TRUE(db->deleteRecord(r[3]));
  // When the deleted current record was the last one, there is no next record and the position
  // holds none. kFromEnd 0 still finds r[1], the last record that remains.
  EXPECT_EQ(db->seek(ObjectSeek::kFromCurrent, 0), 0u);
  EXPECT_EQ(db->seek(ObjectSeek::kFromEnd, 0), r[1]);
  // A record of another database cannot be touched through this one.
  EXPECT_FALSE(db->deleteRecord(foreign));
  ObjectProperty p = ObjectProperty::ofInt(1, T::kInt32, 1);
  EXPECT_EQ(db->writeProperties(foreign, std::span(&p, 1)), 0u);
}

TEST_F(ObjectStoreTest, EverySupportedTypeIsStoredExactly) {
  const std::u16string text = u"caf\u00e9 \xD800 end";  // with a lone surrogate
  const uint64_t fileTime = 0xFFF8000000000001ull;     // a NaN pattern as a double
  const ObjectProperty written[] = {
      ObjectProperty::ofInt(5, T::kInt16, 70000),
      ObjectProperty::ofInt(6, T::kUInt16, -1),
      ObjectProperty::ofInt(7, T::kInt32, INT32_MIN),
      ObjectProperty::ofInt(8, T::kUInt32, -2),
      ObjectProperty::ofText(9, text),
      ObjectProperty::ofText(10, u""),
      ObjectProperty::ofFileTime(11, fileTime),
  };
  auto db = store.open(store.createDatabase(u"Types", 1));
  uint32_t record = db->writeProperties(0, written);
  ASSERT_NE(record, 0u);

  ObjectStore other{root.files()};
  auto again = other.open(db->id());
  std::vector<ObjectProperty> read;
  // readProperties reads the record at the new handle's position, which is the first and only
  // record.
  ASSERT_TRUE(again->readProperties(read));
  ASSERT_EQ(read.size(), std::size(written));
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].propertyId, written[i].propertyId) << i;
    EXPECT_EQ(read[i].data, written[i].data) << i;
  }
  // Integers are stored at the width of their type, so they wrap. 70000 as int16 reads back as
  // 70000 - 65536 = 4464, and -1 as uint16 reads back as 65535.
  EXPECT_EQ(read[0].asInt(), 4464);
  EXPECT_EQ(read[1].asInt(), 65535);
  EXPECT_EQ(read[2].asInt(), INT32_MIN);
  EXPECT_EQ(read[3].asInt(), -2);
  EXPECT_EQ(read[4].asText(), text);
  EXPECT_EQ(read[5].asText(), u"");
  EXPECT_EQ(read[6].asFileTime(), fileTime);

  ObjectProperty one;
  ASSERT_TRUE(again->readProperty(ObjectProperty::makeId(11, T::kFileTime), one));
  EXPECT_EQ(one.asFileTime(), fileTime);
  // A property id includes its type, so number 11 with kInt32 is a different property, and that
  // one is absent.
  EXPECT_FALSE(again->readProperty(ObjectProperty::makeId(11, T::kInt32), one));  // same id, other type

  ObjectInfo info;
  ASSERT_TRUE(store.objectInfo(record, info));
  EXPECT_EQ(info.kind, ObjectKind::kRecord);
  EXPECT_EQ(info.database, db->id());
  EXPECT_EQ(info.propertyCount, 7u);
  // size sums the data bytes: 2 + 2 + 4 + 4, then the ten UTF-16 units of text at two bytes each,
  // 0 for the empty text and 8 for the file time, 40 in all.
  EXPECT_EQ(info.size, 2u + 2 + 4 + 4 + text.size() * 2 + 0 + 8);
}

TEST_F(ObjectStoreTest, UnsupportedOrMalformedPropertiesWriteNothing) {
  auto db = store.open(store.createDatabase(u"Strict", 1));
  ObjectProperty good = ObjectProperty::ofInt(1, T::kInt32, 1);
  ObjectProperty unsupported;
  unsupported.propertyId = ObjectProperty::makeId(2, 65);  // a blob type
  unsupported.data = {1, 2, 3};
  ObjectProperty malformed = ObjectProperty::ofInt(3, T::kInt32, 1);
  malformed.data.pop_back();
  for (const ObjectProperty& bad : {unsupported, malformed}) {
    const ObjectProperty both[] = {good, bad};
    // The good property comes first, yet the whole call is refused: one bad property anywhere
    // rejects the write.
    EXPECT_EQ(db->writeProperties(0, both), 0u);
  }
  // The refused writes leave no partial record behind.
  EXPECT_EQ(recordCount(db->id()), 0u);
}

TEST_F(ObjectStoreTest, PropertiesAreRewrittenInPlaceAndDeleted) {
  auto db = store.open(store.createDatabase(u"Props", 1));
  const ObjectProperty first[] = {ObjectProperty::ofInt(1, T::kInt32, 1), ObjectProperty::ofText(2, u"two"),
                                  ObjectProperty::ofInt(1, T::kInt16, 3)};
  uint32_t record = db->writeProperties(0, first);
  ASSERT_NE(record, 0u);
  ObjectProperty again = ObjectProperty::ofInt(1, T::kInt32, 99);
  // Writing (1, kInt32) again replaces its value in place, so it is still first in the order read
  // back.
  EXPECT_EQ(db->writeProperties(record, std::span(&again, 1)), record);
  const uint32_t gone[] = {ObjectProperty::makeId(2, T::kText), ObjectProperty::makeId(9, T::kText)};
  // Ids that the record lacks, such as (9, kText), do not fail the call, and the ids that are
  // present are removed.
  EXPECT_EQ(db->deleteProperties(record, gone), record);

  std::vector<ObjectProperty> read;
  ASSERT_TRUE(db->readProperties(read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].propertyId, ObjectProperty::makeId(1, T::kInt32));
  EXPECT_EQ(read[0].asInt(), 99);
  // (1, kInt16) is a separate property from (1, kInt32), so it keeps its own value through the
  // rewrite.
  EXPECT_EQ(read[1].propertyId, ObjectProperty::makeId(1, T::kInt16));
  EXPECT_EQ(read[1].asInt(), 3);
  // An unknown record id makes deleteProperties return 0.
  EXPECT_EQ(db->deleteProperties(12345, gone), 0u);
}

TEST_F(ObjectStoreTest, AnOpenDatabaseIsNotDeletedAndADeletedOneTakesItsRecords) {
  uint32_t id = store.createDatabase(u"Busy", 1);
  uint32_t record = 0;
  {
    auto db = store.open(id);
    record = fill(*db, 2)[0];
    // Deletion is refused while a handle to the database is open. Leaving the block destroys the
    // handle and frees the database.
    EXPECT_FALSE(store.deleteDatabase(id));
  }
  ASSERT_TRUE(store.deleteDatabase(id));
  EXPECT_FALSE(store.deleteDatabase(id));
  ObjectInfo info;
  EXPECT_FALSE(store.objectInfo(id, info));
  // The database's records are removed with it, and a failed objectInfo sets kind to kInvalid.
  EXPECT_FALSE(store.objectInfo(record, info));
  EXPECT_EQ(info.kind, ObjectKind::kInvalid);
  EXPECT_FALSE(store.open(id));
}

TEST_F(ObjectStoreTest, ADatabaseDeletedByAnotherConnectionFailsCleanly) {
  uint32_t id = store.createDatabase(u"Shared", 1);
  auto db = store.open(id);
  fill(*db, 1);
  ObjectStore other{root.files()};
  ASSERT_TRUE(other.deleteDatabase(id));
  std::vector<ObjectProperty> read;
  // Once another connection has deleted its database, the older handle fails each operation with
  // false or 0.
  EXPECT_FALSE(db->readProperties(read));
  EXPECT_EQ(db->seek(ObjectSeek::kFromBeginning, 0), 0u);
  ObjectProperty p = ObjectProperty::ofInt(1, T::kInt32, 1);
  EXPECT_EQ(db->writeProperties(0, std::span(&p, 1)), 0u);
}

// Every record a killed writer left is whole: its three properties, written
// in one call, are all there and agree with each other.
void expectOnlyWholeRecords(const std::string& file, const std::u16string& database, size_t& recordsSeen) {
  // The store is opened straight from the file path, the same path the writer processes were
  // given.
  ObjectStore store{file};
  ASSERT_TRUE(store.ready());
  auto db = store.openByName(database);
  ASSERT_TRUE(db);
  // Walks forward one record at a time from the first. seek returns 0 after the last record, which
  // ends the loop.
  for (uint32_t id = db->seek(ObjectSeek::kFromBeginning, 0); id; id = db->seek(ObjectSeek::kFromCurrent, 1)) {
    ++recordsSeen;
    std::vector<ObjectProperty> properties;
    ASSERT_TRUE(db->readProperties(properties));
    ASSERT_EQ(properties.size(), 3u) << "record " << id;
    uint32_t n = uint32_t(properties[0].asInt());
    // The other two properties are derived from n, the value of property 0. For n = 23 the text is
    // 1000 copies of '3' and the file time is 69, so a torn write shows up as a missing property
    // or a mismatch.
    EXPECT_EQ(properties[1].asText(), std::u16string(1000, char16_t(u'0' + n % 10))) << "record " << id;
    EXPECT_EQ(properties[2].asFileTime(), uint64_t(n) * 3) << "record " << id;
  }
}

// Every failure leaves a status that says why; a success clears it.
TEST_F(ObjectStoreTest, TheStatusSaysWhyAnOperationFailed) {
  namespace St = StoreStatus;
  uint32_t id = store.createDatabase(u"Notes", 1);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(store.status(), St::kSuccess);
  auto db = store.open(id);
  ASSERT_NE(db, nullptr);
  ObjectProperty good = ObjectProperty::ofInt(1, T::kInt32, 5);
  // Type 99 is not a supported property type, so this property cannot be written.
  ObjectProperty bad = ObjectProperty::ofInt(1, 99, 5);
  std::vector<ObjectProperty> props;
  ObjectProperty one;
  ObjectInfo info;
  struct Case {
    const char* what;
    std::function<bool()> operation;  // true when the operation succeeded
    int32_t status;
  };
  // The cases run in order and share db. The read and the seek before "a record written" see an
  // empty database, and the property cases after it read the record that case created.
  const Case cases[] = {
      {"a taken name", [&] { return store.createDatabase(u"NOTES", 1) != 0; }, St::kAlreadyExists},
      {"an empty name", [&] { return store.createDatabase(u"", 1) != 0; }, St::kInvalidParameter},
      {"a missing database", [&] { return store.open(id + 1000) != nullptr; }, St::kNotFound},
      {"a missing name", [&] { return store.openByName(u"None") != nullptr; }, St::kNotFound},
      {"an open database", [&] { return store.deleteDatabase(id); }, St::kSharingViolation},
      {"deleting a missing one", [&] { return store.deleteDatabase(id + 1000); }, St::kNotFound},
      {"an unsupported type", [&] { return db->writeProperties(0, std::span(&bad, 1)) != 0; }, St::kInvalidParameter},
      {"a foreign record", [&] { return db->writeProperties(id + 1000, std::span(&good, 1)) != 0; }, St::kNotFound},
      {"no record at the position", [&] { return db->readProperties(props); }, St::kNotFound},
      {"a seek past the end", [&] { return db->seek(ObjectSeek::kFromBeginning, 5) != 0; }, St::kNotFound},
      {"an unknown object", [&] { return store.objectInfo(id + 1000, info); }, St::kNotFound},
      {"a record written", [&] { return db->writeProperties(0, std::span(&good, 1)) != 0; }, St::kSuccess},
      {"a property missing", [&] { return db->readProperty(ObjectProperty::makeId(2, T::kInt32), one); },
       St::kNotFound},
      {"a property read", [&] { return db->readProperty(good.propertyId, one); }, St::kSuccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Handle operations report through the store's status, which every call overwrites, success
    // included.
    EXPECT_EQ(c.operation(), c.status == St::kSuccess);
    EXPECT_EQ(store.status(), c.status);
  }
}

TEST(ObjectStoreProcesses, AKilledWriterLeavesOnlyWholeRecords) {
  testing::TempDeviceRoot root;
  std::string file = root.path() + "/Windows/objectstore.db";
  size_t recordsSeen = 0;
  std::string start;
  // Runs twelve rounds. In round r the writer gets the file, "objects" and r*1000, and the check
  // then looks for a database named "Kill" plus that number, such as "Kill3000" in round 3.
  testing::killWritersInALoop(
      12,
      [&](int round) {
        start = std::to_string(round * 1000);
        return std::vector<std::string>{file, "objects", start};
      },
      [&] { expectOnlyWholeRecords(file, u"Kill" + utf16FromUtf8(start), recordsSeen); });
  EXPECT_GE(recordsSeen, 12u);  // at least one a round
}

}  // namespace
}  // namespace vantic
