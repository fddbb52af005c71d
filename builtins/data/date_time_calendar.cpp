/*
 * Converts broken-down time fields to and from three counts: milliseconds since 1970, 64-bit file
 * times and OLE dates. Every conversion goes through daysFromCivil and civilFromDays, which rest
 * on the std::chrono civil calendar, and adds the time of day separately in milliseconds. A file
 * time is the count since 1970 plus the 1601 offset, times 10,000 ticks. An OLE date is the day
 * count from 30 December 1899 plus or minus the fraction of the day. Fields are checked with a
 * year window and validClockFields before any conversion, and outputs are written only on success.
 */
#include "builtins/data/date_time_calendar.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vantic {
namespace {

namespace chr = std::chrono;

constexpr int64_t kMillisecondsPerDay = 86'400'000;
constexpr int64_t kFileTicksPerMillisecond = 10'000;
// 2^63 - 1; fieldsFromFileTime refuses anything larger, so the signed cast of the millisecond
// count cannot go negative.
constexpr uint64_t kLargestFileTime = 0x7FFF'FFFF'FFFF'FFFFull;
// Milliseconds from 1 January 1601 to 1 January 1970.
constexpr int64_t kFileTimeEpochOffset = 11'644'473'600'000;
// Year window of fileTimeFromFields: at 1601 the millisecond sum is never negative, so the
// unsigned cast cannot wrap, and by 30827 the tick count still stays below 2^63.
constexpr int32_t kFirstFileTimeYear = 1601, kLastFileTimeYear = 30827;
constexpr int32_t kFirstDateYear = 100, kLastDateYear = 9999;
constexpr double kSmallestDate = -657435.0;  // exclusive: 1 January 100 is -657434
constexpr double kLargestDate = 2958466.0;   // exclusive: 1 January 10000

// Milliseconds since midnight of valid fields; for example 06:00:00.000 gives 21,600,000, a
// quarter of kMillisecondsPerDay.
int64_t millisecondsOfDay(const TimeFields& f) {
  return ((int64_t(f[kHour]) * 60 + f[kMinute]) * 60 + f[kSecond]) * 1000 + f[kMillisecond];
}

// Inverse of millisecondsOfDay for 0 <= ms < one day (the hour is not reduced modulo 24). For
// example, 45,296,789 gives 12:34:56.789. It takes a raw pointer so that TimeFields and DateFields
// can both be filled.
void setTimeOfDay(int64_t ms, int32_t* fields) {
  fields[kHour] = int32_t(ms / 3'600'000);
  fields[kMinute] = int32_t(ms / 60'000 % 60);
  fields[kSecond] = int32_t(ms / 1000 % 60);
  fields[kMillisecond] = int32_t(ms % 1000);
}

bool yearWithin(const TimeFields& f, int32_t first, int32_t last) {
  return f[kYear] >= first && f[kYear] <= last;
}

// The OLE epoch as a day count since 1970 (-25569). Subtracting it turns chrono day numbers into
// OLE day numbers.
int64_t oleDayZero() { return daysFromCivil(1899, 12, 30); }

}  // namespace

// Truncating division, less one when a remainder is left and the signs differ. For example, -1 /
// 86,400,000 truncates to 0 with remainder -1, so it becomes -1: a moment 1 ms before 1970 falls
// on day -1 with a rest of 86,399,999.
int64_t floorDivide(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The year range is checked first because chrono::year holds only -32767 to 32767. date.ok() then
// rejects days the month lacks, such as 31 April or 29 February in a common year. Year 0 and
// negative years pass here; callers add their own year windows.
bool validClockFields(const TimeFields& f) {
  if (f[kYear] < -32767 || f[kYear] > 32767 || f[kMonth] < 1 || f[kMonth] > 12 || f[kDay] < 1 || f[kDay] > 31)
    return false;
  chr::year_month_day date{chr::year(f[kYear]), chr::month(unsigned(f[kMonth])), chr::day(unsigned(f[kDay]))};
  return date.ok() && f[kHour] >= 0 && f[kHour] < 24 && f[kMinute] >= 0 && f[kMinute] < 60 && f[kSecond] >= 0 &&
         f[kSecond] < 60 && f[kMillisecond] >= 0 && f[kMillisecond] < 1000;
}

// Callers validate the date first; sys_days counts from 1 January 1970, so 2 January 1970 gives 1.
int64_t daysFromCivil(int32_t year, int32_t month, int32_t day) {
  chr::sys_days date{chr::year(year) / chr::month(unsigned(month)) / chr::day(unsigned(day))};
  return date.time_since_epoch().count();
}

// c_encoding numbers Sunday as 0, which matches kDayOfWeek. The day of the year counts from 1
// January of the same year, so 1 February gives 32.
void civilFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day, int32_t& dayOfWeek,
                   int32_t* dayOfYear) {
  chr::sys_days point{chr::days(days)};
  chr::year_month_day date{point};
  year = int32_t(date.year());
  month = int32_t(unsigned(date.month()));
  day = int32_t(unsigned(date.day()));
  dayOfWeek = int32_t(chr::weekday(point).c_encoding());
  if (dayOfYear) *dayOfYear = int32_t(days - daysFromCivil(year, 1, 1) + 1);
}

int64_t millisecondsFromFields(const TimeFields& f) {
  return daysFromCivil(f[kYear], f[kMonth], f[kDay]) * kMillisecondsPerDay + millisecondsOfDay(f);
}

// floorDivide keeps the time of day non-negative for moments before 1970. For example, -1 gives 31
// December 1969, 23:59:59.999, with day of week 3.
TimeFields fieldsFromMilliseconds(int64_t milliseconds) {
  TimeFields f{};
  int64_t days = floorDivide(milliseconds, kMillisecondsPerDay);
  civilFromDays(days, f[kYear], f[kMonth], f[kDay], f[kDayOfWeek]);
  setTimeOfDay(milliseconds - days * kMillisecondsPerDay, f.data());
  return f;
}

bool fileTimeFromFields(const TimeFields& fields, uint64_t& fileTime) {
  if (!yearWithin(fields, kFirstFileTimeYear, kLastFileTimeYear) || !validClockFields(fields)) return false;
  fileTime = uint64_t(millisecondsFromFields(fields) + kFileTimeEpochOffset) * kFileTicksPerMillisecond;
  return true;
}

// Sub-millisecond ticks are dropped by the division. For example, 10,000 ticks give 1 January
// 1601, 00:00:00.001.
bool fieldsFromFileTime(uint64_t fileTime, TimeFields& fields) {
  if (fileTime > kLargestFileTime) return false;
  fields = fieldsFromMilliseconds(int64_t(fileTime / kFileTicksPerMillisecond) - kFileTimeEpochOffset);
  return true;
}

// Only the first kTimeFieldCount fields are copied, so the input's day of the year is ignored. For
// example, 1 January 1900 at 12:00 is day 2 and gives 2.5.
int32_t oleDateFromFields(const DateFields& fields, double& date) {
  TimeFields time;
  std::copy_n(fields.begin(), kTimeFieldCount, time.begin());
  if (!yearWithin(time, kFirstDateYear, kLastDateYear) || !validClockFields(time)) return kDateStatusInvalid;
  int64_t days = daysFromCivil(time[kYear], time[kMonth], time[kDay]) - oleDayZero();
  double fraction = double(millisecondsOfDay(time)) / double(kMillisecondsPerDay);
  date = days >= 0 ? double(days) + fraction : double(days) - fraction;
  return 0;
}

int32_t fieldsFromOleDate(double date, DateFields& fields) {
  // The existing comment covers NaN.
  if (!(date > kSmallestDate && date < kLargestDate)) return kDateStatusInvalid;  // also refuses NaN
  double whole = std::trunc(date);
  int64_t days = int64_t(whole);
  // Truncation towards zero with fabs puts the time of day in the fraction's magnitude for
  // negative dates too. For example, -1.25 gives day -1 and 21,600,000 ms, which is 29 December
  // 1899, 06:00.
  int64_t ms = std::llround(std::fabs(date - whole) * double(kMillisecondsPerDay));
  // For example, 0.9999999999 rounds to 86,400,000 ms, which becomes day 1 at 0 ms.
  if (ms >= kMillisecondsPerDay) {  // rounded up to the next midnight
    ++days;
    ms -= kMillisecondsPerDay;
  }
  DateFields out{};
  civilFromDays(days + oleDayZero(), out[kYear], out[kMonth], out[kDay], out[kDayOfWeek], &out[kDayOfYear]);
  // This is checked after conversion because rounding up to midnight can carry a date just below
  // kLargestDate into year 10000; `fields` is left alone in that case.
  if (out[kYear] > kLastDateYear) return kDateStatusInvalid;
  setTimeOfDay(ms, out.data());
  fields = out;
  return 0;
}

}  // namespace vantic
