// Calendar arithmetic of the date and time built-ins: broken-down times,
// 64-bit file times (100-nanosecond intervals since 1 January 1601, UTC) and
// OLE dates (days since 30 December 1899 plus the fraction of the day), all
// in the proleptic Gregorian calendar.
#pragma once

#include <array>
#include <cstdint>

namespace vantic {

// The fields in the order applet arrays hold them; a date-field array adds
// the day of the year (1 for 1 January).
enum TimeField : int {
  kYear,
  kMonth,      // 1-12
  kDayOfWeek,  // 0 = Sunday
  kDay,        // day of the month
  kHour,
  kMinute,
  kSecond,
  kMillisecond,
  kDayOfYear,
};
constexpr int kTimeFieldCount = 8;
constexpr int kDateFieldCount = 9;

using TimeFields = std::array<int32_t, kTimeFieldCount>;
using DateFields = std::array<int32_t, kDateFieldCount>;

// True when the fields name a real moment: month 1-12, a day that the
// month has, hour 0-23, minute and second 0-59, millisecond 0-999. The day
// of the week is not looked at.
bool validClockFields(const TimeFields& fields);

// a / b rounded towards minus infinity (b > 0): splits moments before 1970
// into whole units and a non-negative rest.
int64_t floorDivide(int64_t a, int64_t b);

// Days since 1 January 1970 of a valid date, and back.
int64_t daysFromCivil(int32_t year, int32_t month, int32_t day);
// Fills year, month, day, day of week (and day of year when asked) of a day.
void civilFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day, int32_t& dayOfWeek,
                   int32_t* dayOfYear = nullptr);

// Milliseconds since 1970 of valid fields (no time zone involved), and the
// fields of such a count (day of week filled in).
int64_t millisecondsFromFields(const TimeFields& fields);
TimeFields fieldsFromMilliseconds(int64_t milliseconds);

// File times. Valid years are 1601 to 30827; a file time converts when it
// is below 2^63. Both return false (and leave the output alone) otherwise.
bool fileTimeFromFields(const TimeFields& fields, uint64_t& fileTime);
bool fieldsFromFileTime(uint64_t fileTime, TimeFields& fields);

// OLE dates. The status is 0 for success and kDateStatusInvalid when the
// fields or the date are out of range (years 100 to 9999). Dates before
// 30 December 1899 count whole days downwards while the fraction still adds
// the time of day (-1.25 is 29 December 1899, 06:00). Times are kept to the
// millisecond; the day of the week and day of the year of the input are not
// looked at.
constexpr int32_t kDateStatusInvalid = int32_t(0x80070057);  // "invalid argument"
int32_t oleDateFromFields(const DateFields& fields, double& date);
int32_t fieldsFromOleDate(double date, DateFields& fields);

}  // namespace vantic
