/*
 * Checks the date and time builtin rows of a Machine: conversions between eight- or nine-field int
 * arrays and 64-bit file times or OLE dates, reads of the local time, and setting the clock.
 * TimeRowsTest gives each test a Machine whose DeviceFiles sit in a fresh temporary folder, so a
 * clock set by one test cannot leak into another. Its helpers fieldsAt, filled and fieldsFrom move
 * int fields in and out of the memory blocks that the rows read and write. The free helpers utcOf,
 * systemNowMs and systemMinuteNow work out the expected local moment without going through the
 * rows, and TimeZone pins the TZ variable for one test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "builtins/data/date_time_calendar.h"
#include "builtins/data/date_time_local.h"
#include "data_builtin_fixture.h"
#include "platform/device_clock.h"
#include "platform/device_files.h"
#include "platform/registry.h"

namespace vantic::testing {
namespace {

using Fields = std::vector<int32_t>;

// Creates a uniquely named folder under the system temp directory and returns its path; a failed
// creation is recorded as a test failure, but the unfilled pattern is still returned.
std::string makeTempRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantic-time-XXXXXX").string();
  // mkdtemp overwrites the trailing XXXXXX inside the string's own buffer, which is why the
  // returned pattern names the folder that was actually made.
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  return pattern;
}

// A Machine whose device root is a temporary folder of its own.
class TimeRowsTest : public DataBuiltinTest {
 protected:
  // files_ is built from root_, which works only because root_ is declared before files_; the
  // Machine then reaches that folder through its DeviceFiles service.
  TimeRowsTest() : root_(makeTempRoot()), files_(root_) { machine.setService<DeviceFiles>(&files_); }
  // Removing the folder also drops any clock setting the test stored in the device registry under
  // it.
  ~TimeRowsTest() override { std::filesystem::remove_all(root_); }

  // A block holding the fields (as ints), the last block of the memory.
  uint32_t fieldsAt(const Fields& fields) {
    // Each field becomes an int cell at consecutive addresses, so field k sits at address + k.
    uint32_t address = allocate(uint32_t(fields.size()));
    for (size_t k = 0; k < fields.size(); ++k) machine.write(address + uint32_t(k), integer(fields[k]));
    return address;
  }
  // The ints of `count` cells, each checked to be of type int.
  Fields fieldsFrom(uint32_t address, size_t count) {
    Fields out;
    for (size_t k = 0; k < count; ++k) {
      Value v = cell(address + uint32_t(k));
      // Untouched markers are ints too, so it is the expected values, not this type check, that
      // reveal a field the row never wrote.
      EXPECT_EQ(v.type(), vtInt) << "field " << k;
      out.push_back(v.asInt());
    }
    return out;
  }
  // A block of `count` cells that all hold the int `marker`.
  uint32_t filled(uint32_t count, int32_t marker) { return fieldsAt(Fields(count, marker)); }

  // Declared before files_ so that it is initialized first; see the constructor.
  std::string root_;
  DeviceFiles files_;
};

// --- file times -------------------------------------------------------------

struct FileTimeCase {
  Fields fields;  // year, month, day of week, day, hour, minute, second, millisecond
  // The raw 64-bit pattern the row stores in a float cell. The 1601 case maps to zero, and in the
  // 2024 case the 123 milliseconds appear as 1230000, so one millisecond is 10000 units.
  uint64_t fileTime;
};

// Day of week uses 0 for Sunday, as the 2024-03-03 case shows, and each entry lists it correctly
// so the round trip can compare all eight fields.
const FileTimeCase kFileTimes[] = {
    {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
    {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
    {{2000, 1, 6, 1, 0, 0, 0, 0}, 125911584000000000ull},
    {{2000, 2, 2, 29, 12, 30, 15, 500}, 125963010155000000ull},  // a leap day
    {{2024, 3, 0, 3, 17, 5, 9, 123}, 133539591091230000ull},     // a Sunday
};

TEST_F(TimeRowsTest, FieldsRoundTripThroughFileTimes) {
  for (const FileTimeCase& c : kFileTimes) {
    SCOPED_TRACE(c.fields[0]);
    Fields given = c.fields;
    given[kDayOfWeek] = 3;  // ignored on the way in, recomputed on the way out
    // The 77 marker is an int, so finding a float in the cell afterwards proves the row wrote it.
    uint32_t target = filled(1, 77);
    // time_to_filetime reports success with a nonzero result.
    EXPECT_NE(call("time_to_filetime", {integer(fieldsAt(given)), integer(target)}).asInt(), 0);
    Value stored = cell(target);
    EXPECT_EQ(stored.type(), vtFloat);
    // Compared bit for bit, because the count is kept as the cell's raw bits rather than as a
    // floating-point number.
    EXPECT_EQ(stored.rawBits(), c.fileTime);

    // The stored float cell is passed back unchanged, and the -1 markers expose any field the row
    // skipped.
    uint32_t back = filled(8, -1);
    EXPECT_NE(call("time_from_filetime", {stored, integer(back)}).asInt(), 0);
    EXPECT_EQ(fieldsFrom(back, 8), c.fields);
  }
}

// Pins both ends of the range: the largest raw value with the top bit clear converts, the first
// value with it set does not, and the last moment time_to_filetime accepts survives a round trip.
TEST_F(TimeRowsTest, FileTimeRangeEnds) {
  Value latest;
  // This is the highest value with the sign bit clear, and it yields 30828-09-14 02:48:05.477.
  latest.setRawFloatBits(0x7FFF'FFFF'FFFF'FFFFull);
  uint32_t target = filled(8, -1);
  EXPECT_NE(call("time_from_filetime", {latest, integer(target)}).asInt(), 0);
  EXPECT_EQ(fieldsFrom(target, 8), (Fields{30828, 9, 4, 14, 2, 48, 5, 477}));

  Value tooLate;
  tooLate.setRawFloatBits(0x8000'0000'0000'0000ull);
  EXPECT_EQ(call("time_from_filetime", {tooLate, integer(target)}).asInt(), 0);
  EXPECT_EQ(fieldsFrom(target, 8), Fields(8, 0)) << "a failed conversion still writes, with zeros";

  uint32_t stored = filled(1, 77);
  // Year 30827 is accepted going in, although 30828 comes out above; the round trip also fills in
  // Friday (5) for the day of week that was given as 0.
  EXPECT_NE(call("time_to_filetime", {integer(fieldsAt({30827, 12, 0, 31, 23, 59, 59, 999})), integer(stored)}).asInt(), 0);
  ASSERT_TRUE(call("time_from_filetime", {cell(stored), integer(target)}).asInt());
  EXPECT_EQ(fieldsFrom(target, 8), (Fields{30827, 12, 5, 31, 23, 59, 59, 999}));
}

TEST_F(TimeRowsTest, ImpossibleFieldsGiveAZeroFileTime) {
  // Each entry breaks one rule: a month outside 1..12; a day outside its month, including 29
  // February in 2023 and in 1900; an hour, minute or second past its last value or negative; 1000
  // milliseconds; a date before 1601; or year 30828.
  const Fields refused[] = {
      {2024, 13, 0, 1, 0, 0, 0, 0},   {2024, 0, 0, 1, 0, 0, 0, 0},     {2024, 1, 0, 32, 0, 0, 0, 0},
      {2024, 1, 0, 0, 0, 0, 0, 0},    {2023, 2, 0, 29, 0, 0, 0, 0},    {1900, 2, 0, 29, 0, 0, 0, 0},
      {2024, 4, 0, 31, 0, 0, 0, 0},   {2024, 1, 0, 1, 24, 0, 0, 0},    {2024, 1, 0, 1, 0, 60, 0, 0},
      {2024, 1, 0, 1, 0, 0, 60, 0},   {2024, 1, 0, 1, 0, 0, 0, 1000},  {2024, 1, 0, 1, -1, 0, 0, 0},
      {1600, 12, 0, 31, 0, 0, 0, 0},  {30828, 1, 0, 1, 0, 0, 0, 0},
  };
  for (const Fields& f : refused) {
    uint32_t target = filled(1, 77);
    EXPECT_EQ(call("time_to_filetime", {integer(fieldsAt(f)), integer(target)}).asInt(), 0)
        << f[0] << "-" << f[1] << "-" << f[3] << " " << f[4] << ":" << f[5] << ":" << f[6] << "." << f[7];
    // Unlike a read that runs out of fields, an impossible date still overwrites the target, with
    // a float whose raw bits are all zero.
    EXPECT_EQ(cell(target).type(), vtFloat);
    EXPECT_EQ(cell(target).rawBits(), 0u);
  }
  // 2000 is a leap year, 1900 is not.
  uint32_t target = filled(1, 77);
  EXPECT_NE(call("time_to_filetime", {integer(fieldsAt({2000, 2, 0, 29, 0, 0, 0, 0})), integer(target)}).asInt(), 0);
}

// --- OLE dates --------------------------------------------------------------

struct DateCase {
  Fields fields;  // the nine fields of a date-field array
  // Days counted from 1899-12-30 as 0.0, with the time of day as the fraction.
  double date;
};

// The ninth field is the day of the year counted from 1, so 1900-02-28 is 59. Since 60.0 is
// 1900-02-28 and 61.0 is 1900-03-01, the rows give 1900 no 29 February. The entries for 100-01-01
// and 9999-12-31 23:59:59.999 are the ends of the range.
const DateCase kDates[] = {
    {{1899, 12, 6, 30, 0, 0, 0, 0, 364}, 0.0},
    {{1899, 12, 0, 31, 12, 0, 0, 0, 365}, 1.5},
    {{1899, 12, 5, 29, 6, 0, 0, 0, 363}, -1.25},  // before day zero the time still counts upwards
    {{1900, 2, 3, 28, 0, 0, 0, 0, 59}, 60.0},
    {{1900, 3, 4, 1, 0, 0, 0, 0, 60}, 61.0},
    {{2000, 1, 6, 1, 0, 0, 0, 0, 1}, 36526.0},
    {{2000, 2, 2, 29, 18, 0, 0, 0, 60}, 36585.75},  // a leap day
    {{2024, 3, 0, 3, 17, 5, 9, 123, 63}, 45354.71191114584},
    {{100, 1, 5, 1, 0, 0, 0, 0, 1}, -657434.0},
    {{9999, 12, 5, 31, 23, 59, 59, 999, 365}, 2958465.9999999884},
};

TEST_F(TimeRowsTest, FieldsToOleDates) {
  for (const DateCase& c : kDates) {
    Fields given = c.fields;
    given[kDayOfWeek] = 1;  // neither the day of week nor the day of year is read
    given[kDayOfYear] = 400;
    uint32_t target = filled(1, 77);
    // time_to_date returns 0 for success, the reverse of time_to_filetime.
    EXPECT_EQ(call("time_to_date", {integer(fieldsAt(given)), integer(target)}).asInt(), 0) << c.date;
    EXPECT_EQ(cell(target).type(), vtFloat);
    // A tolerance of 1e-9 days, well under a millisecond, absorbs the rounding of fractions such
    // as 17:05:09.123.
    EXPECT_NEAR(cell(target).asFloat(), c.date, 1e-9) << c.fields[0] << "-" << c.fields[1] << "-" << c.fields[3];
  }
}

TEST_F(TimeRowsTest, OleDatesToFields) {
  for (const DateCase& c : kDates) {
    // Nine -1 markers, so all nine fields, including the recomputed day of week and day of year,
    // must be written.
    uint32_t target = filled(9, -1);
    EXPECT_EQ(call("time_from_date", {number(c.date), integer(target)}).asInt(), 0) << c.date;
    EXPECT_EQ(fieldsFrom(target, 9), c.fields) << c.date;
  }
  // A fraction that rounds to the next midnight moves to the next day.
  uint32_t target = filled(9, -1);
  // 0.9999999999 falls about 8.6 microseconds short of day 1; rounded to the millisecond, it
  // becomes 1899-12-31 00:00:00.000.
  EXPECT_EQ(call("time_from_date", {number(0.9999999999), integer(target)}).asInt(), 0);
  EXPECT_EQ(fieldsFrom(target, 9), (Fields{1899, 12, 0, 31, 0, 0, 0, 0, 365}));
  // For -1.9999999999 the day is -1 (29 December) and the upward fraction 0.9999999999 rounds to
  // the next midnight, which gives day 0, 1899-12-30.
  EXPECT_EQ(call("time_from_date", {number(-1.9999999999), integer(target)}).asInt(), 0);
  EXPECT_EQ(fieldsFrom(target, 9), (Fields{1899, 12, 6, 30, 0, 0, 0, 0, 364}));
}

TEST_F(TimeRowsTest, OleDatesOutOfRangeFail) {
  // 2958466.0 is one day past 9999-12-31 and -657435.0 one day before 100-01-01; NaN and infinity
  // fail as well.
  const double refused[] = {2958466.0, -657435.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
  for (double date : refused) {
    uint32_t target = filled(9, -1);
    EXPECT_NE(call("time_from_date", {number(date), integer(target)}).asInt(), 0) << date;
    // A failure returns a nonzero status and still overwrites all nine fields with zeros.
    EXPECT_EQ(fieldsFrom(target, 9), Fields(9, 0)) << date;
  }
  // Years 99 and 10000 fall outside the 100..9999 span of kDates; they sit beside an impossible
  // month, day and hour.
  const Fields badFields[] = {
      {2024, 13, 0, 1, 0, 0, 0, 0, 0}, {2024, 2, 0, 30, 0, 0, 0, 0, 0}, {2024, 1, 0, 32, 0, 0, 0, 0, 0},
      {2024, 1, 0, 1, 25, 0, 0, 0, 0}, {99, 12, 0, 31, 0, 0, 0, 0, 0},   {10000, 1, 0, 1, 0, 0, 0, 0, 0},
  };
  for (const Fields& f : badFields) {
    uint32_t target = filled(1, 77);
    EXPECT_NE(call("time_to_date", {integer(fieldsAt(f)), integer(target)}).asInt(), 0) << f[0] << "-" << f[1];
    EXPECT_EQ(cell(target).type(), vtFloat);
    EXPECT_EQ(cell(target).asFloat(), 0.0);
  }
}

// --- arrays that end early --------------------------------------------------

TEST_F(TimeRowsTest, ShortArraysStopAtTheirEnd) {
  // Writes fill what is there and touch nothing past it.
  uint32_t five = filled(5, -1);
  // The five-cell block is the last block of memory, so a write past its fifth cell would have no
  // cell to land in; the row must stop after the hour.
  call("time_get", {integer(five)});
  Fields got = fieldsFrom(five, 5);
  // A clock built on the same device files gives the moment the Machine sees, including any stored
  // setting. Only year, month and day of week are compared, because these rarely change between
  // the two readings.
  DeviceClock clock(files_);
  TimeFields now = localNow(clock);
  EXPECT_EQ(got[kYear], now[kYear]);
  EXPECT_EQ(got[kMonth], now[kMonth]);
  EXPECT_EQ(got[kDayOfWeek], now[kDayOfWeek]);

  five = filled(5, -1);
  // 1.5 fills the first five fields (noon on 1899-12-31, a Sunday) and returns success.
  EXPECT_EQ(call("time_from_date", {number(1.5), integer(five)}).asInt(), 0);
  EXPECT_EQ(fieldsFrom(five, 5), (Fields{1899, 12, 0, 31, 12}));

  // Reads that run out convert and store nothing.
  uint32_t target = filled(1, 77);
  // Five fields are given where eight are needed, so the row fails with 0, and the int marker
  // shows the target was never written.
  EXPECT_EQ(call("time_to_filetime", {integer(fieldsAt({2024, 1, 0, 1, 0})), integer(target)}).asInt(), 0);
  EXPECT_EQ(cell(target).type(), vtInt);
  EXPECT_EQ(cell(target).asInt(), 77);

  // Eight fields where nine are needed: a failure status (not 0, which is
  // success), nothing stored.
  EXPECT_NE(call("time_to_date", {integer(fieldsAt({2024, 1, 0, 1, 0, 0, 0, 0})), integer(target)}).asInt(), 0);
  // The target still holds the marker left by the time_to_filetime check above.
  EXPECT_EQ(cell(target).asInt(), 77);

  // time_set also fails with 0 on a short array; time_year still matching the earlier reading
  // shows the clock did not change.
  EXPECT_EQ(call("time_set", {integer(fieldsAt({2030, 1, 0, 1, 0}))}).asInt(), 0);
  EXPECT_EQ(call("time_year", {}).asInt(), now[kYear]) << "the clock did not move";

  // Address 0 names nothing at all.
  EXPECT_EQ(call("time_to_filetime", {integer(0), integer(target)}).asInt(), 0);
  // Called only to show that time_get with address 0 returns without a fault.
  call("time_get", {integer(0)});
}

// --- the device clock ---------------------------------------------------------

// The UTC moment that a time-field array names in the local time zone.
int64_t utcOf(const Fields& fields) {
  TimeFields f;
  // Copies the first kTimeFieldCount entries, so the vector must hold at least that many.
  std::copy_n(fields.begin(), kTimeFieldCount, f.begin());
  int64_t utc = 0;
  // utcFromLocalFields reports success as true and writes the UTC value into utc.
  EXPECT_TRUE(utcFromLocalFields(f, utc));
  return utc;
}

int64_t systemNowMs() {
  using namespace std::chrono;
  // Milliseconds since the system clock's epoch, the unit this file passes to localFieldsFromUtc.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The local fields of the system time now, down to the minute.
Fields systemMinuteNow() {
  TimeFields local{};
  EXPECT_TRUE(localFieldsFromUtc(systemNowMs(), local));
  // Seconds and milliseconds are dropped so that two readings within the same minute compare
  // equal.
  return {local[kYear], local[kMonth], local[kDayOfWeek], local[kDay], local[kHour], local[kMinute]};
}

TEST_F(TimeRowsTest, LocalTimeIsTheSystemTimeUntilSet) {
  uint32_t target = filled(8, -1);
  Fields before, after, got;
  do {  // again if the minute changed meanwhile
    before = systemMinuteNow();
    call("time_get", {integer(target)});
    after = systemMinuteNow();
    got = fieldsFrom(target, 8);
  } while (before != after);
  // With the minute stable around the call, the first six fields must equal the system's local
  // time.
  EXPECT_EQ(Fields(got.begin(), got.begin() + 6), before);
  EXPECT_GE(got[kSecond], 0);
  EXPECT_LT(got[kSecond], 60);
  EXPECT_GE(got[kMillisecond], 0);
  EXPECT_LT(got[kMillisecond], 1000);
  // The day of week agrees with the date.
  auto days = std::chrono::sys_days(std::chrono::year(got[kYear]) / got[kMonth] / got[kDay]);
  // c_encoding numbers Sunday as 0, the same convention the day-of-week field uses.
  EXPECT_EQ(unsigned(got[kDayOfWeek]), std::chrono::weekday(days).c_encoding());
  EXPECT_EQ(call("time_year", {}).type(), vtInt);
  EXPECT_EQ(call("time_year", {}).asInt(), got[kYear]);
}

TEST_F(TimeRowsTest, SettingTheTimeMovesTheDeviceClock) {
  // A leap day that is a Thursday.
  EXPECT_NE(call("time_set", {integer(fieldsAt({2024, 2, 0, 29, 13, 45, 30, 250}))}).asInt(), 0);
  uint32_t target = filled(8, -1);
  call("time_get", {integer(target)});
  Fields got = fieldsFrom(target, 8);
  // The day of week passed as 0 comes back as 4, Thursday, worked out from the date.
  EXPECT_EQ((Fields{got[0], got[1], got[2], got[3], got[4]}), (Fields{2024, 2, 4, 29, 13}));
  // Both moments go through the same local-to-UTC conversion. The difference is the time that has
  // passed since time_set, which shows the clock keeps running from the moment it was set.
  int64_t drift = utcOf(got) - utcOf({2024, 2, 4, 29, 13, 45, 30, 250});
  EXPECT_GE(drift, 0);
  EXPECT_LT(drift, 5000);
  const std::pair<const char*, int32_t> single[] = {
      {"time_year", 2024}, {"time_month", 2}, {"time_day", 29}, {"time_hour", 13}, {"time_minute", 45}};
  for (const auto& [row, expected] : single) EXPECT_EQ(call(row, {}).asInt(), expected) << row;
  // Seconds may advance from the 30 that was set while the test runs, hence the range.
  int32_t second = call("time_second", {}).asInt();
  EXPECT_GE(second, 30);
  EXPECT_LE(second, 35);

  // A Sunday.
  EXPECT_NE(call("time_set", {integer(fieldsAt({2024, 3, 5, 3, 10, 0, 0, 0}))}).asInt(), 0);
  call("time_get", {integer(target)});
  // The 5 that was given is replaced by 0, for Sunday 3 March 2024.
  EXPECT_EQ(fieldsFrom(target, 8)[kDayOfWeek], 0);
  EXPECT_EQ(fieldsFrom(target, 8)[kDay], 3);
}

TEST_F(TimeRowsTest, TheSetTimeIsKeptInTheRegistryForEveryRun) {
  // time_set reports success with a nonzero result, unlike time_to_date.
  ASSERT_NE(call("time_set", {integer(fieldsAt({2031, 7, 0, 14, 9, 0, 0, 0}))}).asInt(), 0);

  // A second Machine shares only the device files, so if it reads 2031, the setting came from
  // storage under the folder and not from the first Machine's memory.
  Machine later;
  ASSERT_EQ(bindAllBuiltins(later.builtins()), 0);
  later.setService<DeviceFiles>(&files_);
  // The handler is looked up by catalog index and called directly with 0 arguments; it writes its
  // answer to later.result.
  BuiltinHandler year = later.builtins().row(catalog::findByName("time_year")->index).handler;
  year(later, later.result, 0, later.arguments);
  EXPECT_EQ(later.result.asInt(), 2031);

  Registry registry(files_);
  RegistryKey key;
  RegistryValue value;
  ASSERT_EQ(registry.openKey(Registry::rootKey(RegistryRoot::LocalMachine), DeviceClock::kKeyPath, key), 0);
  // The setting is found under DeviceClock's key path and value name in the LocalMachine root,
  // stored as a 64-bit number.
  ASSERT_EQ(registry.readValue(key, DeviceClock::kValueName, value), 0);
  EXPECT_EQ(value.type, RegistryType::kNumber64);

  // Another device root has its own clock.
  std::string otherRoot = makeTempRoot();
  {
    DeviceFiles other(otherRoot);
    DeviceClock clock(other);
    // A fresh folder with no stored value gives a zero offset, so each device root keeps a clock
    // of its own.
    EXPECT_EQ(clock.offset().count(), 0);
  }
  std::filesystem::remove_all(otherRoot);
}

TEST_F(TimeRowsTest, ImpossibleTimesAreRefusedAndLeaveTheClock) {
  // A known month is set first, so the final check shows that none of the refused calls moved the
  // clock.
  ASSERT_NE(call("time_set", {integer(fieldsAt({2026, 6, 0, 15, 12, 0, 0, 0}))}).asInt(), 0);
  const Fields refused[] = {
      {2023, 2, 0, 29, 12, 0, 0, 0}, {2026, 13, 0, 1, 12, 0, 0, 0}, {2026, 6, 0, 31, 12, 0, 0, 0},
      {2026, 6, 0, 15, 24, 0, 0, 0}, {2026, 6, 0, 15, 12, 0, 0, 1000}, {1600, 1, 0, 1, 0, 0, 0, 0},
  };
  for (const Fields& f : refused) {
    machine.result = integer(1);  // a stale success must not show through
    EXPECT_EQ(call("time_set", {integer(fieldsAt(f))}).asInt(), 0) << f[0] << "-" << f[1] << "-" << f[3];
  }
  // Still June: every refused date, including 31 June, left the clock as set above.
  EXPECT_EQ(call("time_month", {}).asInt(), 6);
}

// Restores the time zone when the test ends.
class TimeZone {
 public:
  // Sets TZ for the process and calls tzset so that the C library's local-time functions apply the
  // new rule at once.
  explicit TimeZone(const char* rule) {
    const char* old = std::getenv("TZ");
    // Remembers whether TZ existed, so the destructor can tell an unset variable from one that
    // holds a value.
    if (old) saved_ = old, had_ = true;
    setenv("TZ", rule, 1);
    tzset();
  }
  ~TimeZone() {
    // Puts back the old value or removes TZ again, then tzset reloads the rule for later tests.
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

TEST_F(TimeRowsTest, ALocalTimeSkippedByDaylightSavingIsImpossible) {
  TimeZone central("CET-1CEST,M3.5.0,M10.5.0/3");  // clocks go from 02:00 to 03:00 on 31 March 2024
  // 02:30 on 31 March 2024 never occurs under this rule, so time_set fails with 0, while 03:30
  // exists and succeeds.
  EXPECT_EQ(call("time_set", {integer(fieldsAt({2024, 3, 0, 31, 2, 30, 0, 0}))}).asInt(), 0);
  EXPECT_NE(call("time_set", {integer(fieldsAt({2024, 3, 0, 31, 3, 30, 0, 0}))}).asInt(), 0);
  // The clock holds 03:30 from the accepted call.
  EXPECT_EQ(call("time_hour", {}).asInt(), 3);
}

TEST_F(TimeRowsTest, TicksCountMilliseconds) {
  Value first = call("time_ticks", {});
  EXPECT_EQ(first.type(), vtInt);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // Both readings are taken as unsigned 32-bit values, so the difference stays correct even if the
  // counter wraps between them.
  uint32_t elapsed = uint32_t(call("time_ticks", {}).asInt()) - uint32_t(first.asInt());
  EXPECT_GE(elapsed, 30u);
  EXPECT_LT(elapsed, 5000u);
}

}  // namespace
}  // namespace vantic::testing
