/*
 * Tests the database built-ins by calling rows by name on a Machine whose DeviceFiles service
 * points at a temporary device root; the last test runs the same rows from an applet's LibraryCall
 * instructions. The fixture's recording host keeps each message the rows show, so tests can count
 * and read them. The current database, the current record and any enumeration in progress carry
 * over from call to call within a test, so the order of calls in each test matters. db_name and
 * db_record_count with 0 act on the current database, and db_write_prop with record 0 makes a new
 * record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/all_builtins.h"
#include "builtins/catalog/catalog.h"
#include "builtins/data/database_builtins.h"
#include "builtins/test_support/call_row.h"
#include "platform/object_store.h"
#include "platform/tests/temp_device_root.h"
#include "vm/machine.h"
#include "vm/tests/machine_fixture.h"

namespace vantic {
namespace {

using vantic::testing::kUntouched;

class DatabaseBuiltins : public ::testing::Test {
 protected:
  // Both steps must happen before any db_ row runs; the service makes databases live under the
  // temporary root.
  void SetUp() override {
    ASSERT_EQ(bindAllBuiltins(machine.builtins()), 0);
    machine.setService<DeviceFiles>(&root.files());
  }

  // Calls a row by name; the result starts as kUntouched.
  Value call(const char* name, std::vector<Value> args = {}) { return vantic::testing::callRow(machine, name, args); }
  // Also fails, naming the row, when the result is not an int, including a result the row left
  // untouched.
  int32_t callInt(const char* name, std::vector<Value> args = {}) {
    Value v = call(name, std::move(args));
    EXPECT_EQ(v.type(), vtInt) << name;
    return v.asInt();
  }
  static Value s(std::u16string_view text) { return Value::ofString(text); }
  static Value i(int32_t v) { return Value::ofInt(v); }
  static bool untouched(const Value& v) { return vantic::testing::untouchedResult(v); }

  // Creates and opens a database; returns its identifier.
  int32_t createAndOpen(std::u16string_view name, int32_t type = 1) {
    // Creating does not open. db_open with an empty name opens by identifier and returns that
    // identifier.
    int32_t id = callInt("db_create", {s(name), i(type)});
    EXPECT_NE(id, 0);
    EXPECT_EQ(callInt("db_open", {i(id), s(u"")}), id);
    return id;
  }

  // Members are destroyed in reverse order, so the Machine goes before the host it points to and
  // the root its service uses.
  testing::TempDeviceRoot root;
  vantic::testing::RecordingHost host;
  Machine machine{&host};
};

TEST_F(DatabaseBuiltins, CreateCutsTheNameAndOpenByNameMakesItCurrent) {
  // Letters a to z then a to n, so a cut at 31 units is visible; the 'n' fill is entirely
  // overwritten.
  std::u16string forty(40, u'n');
  for (int k = 0; k < 40; ++k) forty[size_t(k)] = char16_t(u'a' + k % 26);
  int32_t id = callInt("db_create", {s(forty), i(9)});
  ASSERT_NE(id, 0);
  // The stored name keeps only the first 31 units.
  EXPECT_EQ(call("db_name", {i(id)}).textView(), forty.substr(0, 31));
  int32_t other = callInt("db_create", {s(u"Other"), i(9)});
  // Creating "Other" made it current without a db_open.
  EXPECT_EQ(call("db_name", {i(0)}).textView(), u"Other");  // the current database

  EXPECT_EQ(callInt("db_open", {i(0), s(forty.substr(0, 31))}), id);
  EXPECT_EQ(call("db_name", {i(0)}).textView(), forty.substr(0, 31));
  EXPECT_EQ(callInt("db_record_count", {i(0)}), 0);
  // "OTHER" collides with "Other", so names are compared ignoring case.
  EXPECT_EQ(callInt("db_create", {s(u"OTHER"), i(1)}), 0);  // the name is taken
  EXPECT_EQ(call("db_name", {i(0)}).textView(), u"");         // ... and current is now 0
  EXPECT_NE(other, id);
}

TEST_F(DatabaseBuiltins, AFailedOpenLeavesRecordOperationsFailing) {
  createAndOpen(u"Real");
  ASSERT_NE(callInt("db_write_prop", {i(0), i(3), i(1), i(5)}), 0);
  // A failed open by name clears the current database, so every record row below returns 0 and
  // db_prop_count returns -1.
  EXPECT_EQ(callInt("db_open", {i(0), s(u"Missing")}), 0);
  EXPECT_EQ(callInt("db_seek", {i(2), i(0)}), 0);
  EXPECT_EQ(callInt("db_current_record"), 0);
  EXPECT_EQ(callInt("db_write_prop", {i(0), i(3), i(1), i(5)}), 0);
  EXPECT_EQ(call("db_read_prop", {i(3), i(1)}).type(), vtInt);
  EXPECT_EQ(callInt("db_read_prop", {i(3), i(1)}), 0);
  EXPECT_EQ(callInt("db_prop_count"), -1);
  EXPECT_EQ(callInt("db_prop_type", {i(0)}), 0);
  EXPECT_EQ(callInt("db_prop_value", {i(0)}), 0);
  EXPECT_EQ(callInt("db_delete_record", {i(1)}), 0);
  EXPECT_EQ(callInt("db_delete_prop", {i(1), i(3), i(1)}), 0);
  EXPECT_EQ(callInt("db_close"), 0);
  // Opening by an identifier that names nothing keeps it as current.
  EXPECT_EQ(callInt("db_open", {i(4242), s(u"")}), 0);
  EXPECT_EQ(callInt("db_enum", {i(7), i(0)}), 4242);
}

TEST_F(DatabaseBuiltins, ValuesReadBackByType) {
  createAndOpen(u"Values");
  // Stored as the raw 64 bits of a float Value; the test expects the same bits back.
  const uint64_t fileTime = 0x01D9ABCDEF012345ull;
  Value time;
  time.setRawFloatBits(fileTime);
  // Record 0 creates a new record holding this first property; the returned identifier is used for
  // the later writes.
  int32_t record = callInt("db_write_prop", {i(0), i(2), i(5), i(70000)});
  ASSERT_NE(record, 0);
  const struct {
    int32_t type, id;
    Value value;
  } writes[] = {
      {18, 6, i(-1)},
      {3, 7, i(-123456)},
      {19, 8, i(-2)},
      {31, 9, s(u"caf\u00e9")},
      {64, 10, time},
  };
  for (const auto& w : writes) {
    EXPECT_EQ(callInt("db_write_prop", {i(record), i(w.type), i(w.id), w.value}), record) << w.type;
  }
  ASSERT_EQ(callInt("db_seek", {i(1), i(record)}), record);

  // 4464 is 70000 - 65536 and type 18 reads -1 as 65535, so the test expects types 2 and 18 to
  // keep only the low 16 bits, while types 3 and 19 keep the signed value.
  EXPECT_EQ(callInt("db_read_prop", {i(2), i(5)}), 4464);
  EXPECT_EQ(callInt("db_read_prop", {i(18), i(6)}), 65535);
  EXPECT_EQ(callInt("db_read_prop", {i(3), i(7)}), -123456);
  EXPECT_EQ(callInt("db_read_prop", {i(19), i(8)}), -2);
  Value text = call("db_read_prop", {i(31), i(9)});
  ASSERT_EQ(text.type(), vtString);
  EXPECT_EQ(text.textView(), u"caf\u00e9");
  Value back = call("db_read_prop", {i(64), i(10)});
  ASSERT_EQ(back.type(), vtFloat);
  EXPECT_EQ(back.rawBits(), fileTime);
  // A property the record does not have gives int 0, not what an earlier
  // row left.
  EXPECT_EQ(call("db_read_prop", {i(3), i(5)}).type(), vtInt);
  EXPECT_EQ(callInt("db_read_prop", {i(3), i(5)}), 0);

  // All properties, in the order they were written.
  EXPECT_EQ(callInt("db_prop_count"), 6);
  // The first property, type 2, comes first, followed by the five written in the loop.
  const int32_t types[] = {2, 18, 3, 19, 31, 64};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(callInt("db_prop_type", {i(k)}), types[k]) << k;
  EXPECT_EQ(callInt("db_prop_value", {i(0)}), 4464);
  EXPECT_EQ(call("db_prop_value", {i(4)}).textView(), u"caf\u00e9");
  EXPECT_EQ(call("db_prop_value", {i(5)}).rawBits(), fileTime);
  EXPECT_EQ(callInt("db_prop_value", {i(6)}), 0);  // k equal to the count
  EXPECT_EQ(callInt("db_prop_type", {i(6)}), 0);
  // A negative index also gives 0.
  EXPECT_EQ(callInt("db_prop_type", {i(-1)}), 0);

  // Deleting returns the record's identifier, and the count drops from 6 to 5.
  EXPECT_EQ(callInt("db_delete_prop", {i(record), i(31), i(9)}), record);
  EXPECT_EQ(callInt("db_prop_count"), 5);
  EXPECT_GT(callInt("db_size", {i(0)}), 0);
  EXPECT_EQ(callInt("db_size", {i(record)}), 0);  // a record is not a database
}

TEST_F(DatabaseBuiltins, AnUnsupportedTypeShowsTheMessageAndWritesNothing) {
  int32_t id = createAndOpen(u"Strict");
  int32_t record = callInt("db_write_prop", {i(0), i(3), i(1), i(1)});
  // Each type is refused both for a new record (0) and for the existing one.
  for (int32_t type : {65, 11, 0, 5}) {
    EXPECT_EQ(callInt("db_write_prop", {i(0), i(type), i(2), i(7)}), 0) << type;
    EXPECT_EQ(callInt("db_write_prop", {i(record), i(type), i(2), i(7)}), 0) << type;
  }
  // Four types times two writes give eight messages, one per refused write.
  ASSERT_EQ(host.shown.size(), 8u);
  EXPECT_EQ(host.shown[0].text, u"Unsupport Database Value Type");
  EXPECT_EQ(host.shown[0].caption, u"Database Error");
  // The refused writes added no record and no property.
  EXPECT_EQ(callInt("db_record_count", {i(id)}), 1);
  ASSERT_EQ(callInt("db_seek", {i(1), i(record)}), record);
  EXPECT_EQ(callInt("db_prop_count"), 1);
}

TEST_F(DatabaseBuiltins, SeeksWalkTheRecordsInOrderOfCreation) {
  createAndOpen(u"Walk");
  std::vector<int32_t> records;
  // Each write with record 0 makes a new record, while the first record created stays current.
  for (int k = 0; k < 3; ++k) records.push_back(callInt("db_write_prop", {i(0), i(3), i(1), i(k)}));
  EXPECT_EQ(callInt("db_current_record"), records[0]);
  // Mode 8 with 1 moves from the first record to the second; its property 3/1 holds that record's
  // k, which is 1.
  EXPECT_EQ(callInt("db_seek", {i(8), i(1)}), records[1]);
  EXPECT_EQ(callInt("db_read_prop", {i(3), i(1)}), 1);
  // Mode 4 lands on the last record and mode 2 on the first.
  EXPECT_EQ(callInt("db_seek", {i(4), i(0)}), records[2]);
  EXPECT_EQ(callInt("db_seek", {i(2), i(0)}), records[0]);
  EXPECT_EQ(callInt("db_seek", {i(16), i(1)}), 0);  // a value seek
  EXPECT_EQ(callInt("db_current_record"), records[0]);
  // The first delete returns 1 and the second returns 0 because the record is gone; the current
  // record moves on to the next one.
  EXPECT_EQ(callInt("db_delete_record", {i(records[0])}), 1);
  EXPECT_EQ(callInt("db_delete_record", {i(records[0])}), 0);
  EXPECT_EQ(callInt("db_current_record"), records[1]);
  EXPECT_EQ(callInt("db_record_count", {i(0)}), 2);
}

TEST_F(DatabaseBuiltins, EnumerationGivesEachDatabaseOfTheTypeOnceThenZero) {
  // a, c and d are of type 77 and b is of type 78, so the enumeration should give only a and c
  // once d is deleted.
  int32_t a = callInt("db_create", {s(u"a"), i(77)});
  callInt("db_create", {s(u"b"), i(78)});
  int32_t c = callInt("db_create", {s(u"c"), i(77)});
  int32_t d = callInt("db_create", {s(u"d"), i(77)});
  EXPECT_EQ(callInt("db_enum", {i(0), i(77)}), 0);  // no enumeration yet
  // Mode 1 starts an enumeration of type 77 and returns 1.
  EXPECT_EQ(callInt("db_enum", {i(1), i(77)}), 1);
  EXPECT_EQ(callInt("db_delete", {i(d)}), 1);      // deleted meanwhile: skipped
  EXPECT_EQ(callInt("db_enum", {i(0), i(0)}), a);
  EXPECT_EQ(call("db_name", {i(0)}).textView(), u"a");
  // Mode 0 steps to the next match, passing over b (type 78) and the deleted d.
  EXPECT_EQ(callInt("db_enum", {i(0), i(0)}), c);
  EXPECT_EQ(callInt("db_enum", {i(2), i(0)}), c);  // other modes: current, nothing else
  // An exhausted enumeration keeps returning 0.
  EXPECT_EQ(callInt("db_enum", {i(0), i(0)}), 0);
  EXPECT_EQ(callInt("db_enum", {i(0), i(0)}), 0);
  // A new enumeration starts over.
  EXPECT_EQ(callInt("db_enum", {i(1), i(77)}), 1);
  EXPECT_EQ(callInt("db_enum", {i(0), i(0)}), a);
}

TEST_F(DatabaseBuiltins, CloseAndSupersededHandles) {
  int32_t first = createAndOpen(u"First");
  int32_t record = callInt("db_write_prop", {i(0), i(3), i(1), i(1)});
  // The open database cannot be deleted.
  EXPECT_EQ(callInt("db_delete", {i(first)}), 0);
  // Opening another releases the first: it can now be deleted.
  int32_t second = createAndOpen(u"Second");
  EXPECT_EQ(callInt("db_delete", {i(first)}), 1);
  // A deleted database has no name and no records.
  EXPECT_EQ(call("db_name", {i(first)}).textView(), u"");
  EXPECT_EQ(callInt("db_record_count", {i(first)}), 0);
  // Record operations act on the second only.
  EXPECT_EQ(callInt("db_seek", {i(1), i(record)}), 0);
  // Close returns 1 while a database is open and 0 when none is; after that, writes fail and the
  // closed database can be deleted.
  EXPECT_EQ(callInt("db_close"), 1);
  EXPECT_EQ(callInt("db_close"), 0);
  EXPECT_EQ(callInt("db_write_prop", {i(0), i(3), i(1), i(1)}), 0);
  EXPECT_EQ(callInt("db_delete", {i(second)}), 1);
}

TEST_F(DatabaseBuiltins, AnAppletStoresAndReadsARecordThroughLibraryCalls) {
  // Packs the argument count above bit 16 and the row index below it; db_create with 2 arguments
  // gives (2 << 16) | index.
  auto op = [](const char* name, int argc) {
    return int32_t(uint32_t(argc) << 16 | uint32_t(catalog::findByName(name)->index));
  };
  using vantic::testing::I;
  AppletImage image;
  image.strings = {u"Notes", u"first note"};
  // Arguments are pushed in the order each row takes them, and Pop discards each row's result
  // except the final db_read_prop's, which stays as the only stack entry.
  image.code = {
      I(CString, 0), I(CInt, 3), I(LibraryCall, op("db_create", 2)), I(Pop),
      I(CInt, 0), I(CString, 0), I(LibraryCall, op("db_open", 2)), I(Pop),
      I(CInt, 0), I(CInt, 31), I(CInt, 1), I(CString, 1), I(LibraryCall, op("db_write_prop", 4)), I(Pop),
      I(CInt, 2), I(CInt, 0), I(LibraryCall, op("db_seek", 2)), I(Pop),
      I(CInt, 31), I(CInt, 1), I(LibraryCall, op("db_read_prop", 2)),
      I(Halt),
  };
  std::string path = root.path() + "/My Documents/db.app";
  ASSERT_TRUE(writeAppletFile(image, path));
  ASSERT_TRUE(machine.runApplet(path));
  ASSERT_EQ(machine.stack().size(), 1u);
  EXPECT_EQ(machine.stack()[0].textView(), u"first note");

  // The record is in the device root's store for every other program.
  ObjectStore store{root.files()};
  // The lowercase name finds the database the applet created as "Notes", through the same store
  // other programs use.
  auto db = store.openByName(u"notes");
  ASSERT_TRUE(db);
  std::vector<ObjectProperty> properties;
  ASSERT_TRUE(db->readProperties(properties));
  ASSERT_EQ(properties.size(), 1u);
  EXPECT_EQ(properties[0].asText(), u"first note");
}

}  // namespace
}  // namespace vantic
