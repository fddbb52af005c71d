#include "builtins/data/date_time_local.h"

#include <chrono>
#include <ctime>

#include "platform/device_clock.h"

namespace vantic {
namespace {

constexpr int32_t kFirstYear = 1601, kLastYear = 30827;

}  // namespace

uint32_t tickCount() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool localFieldsFromUtc(int64_t utcMilliseconds, TimeFields& fields) {
  int64_t seconds = floorDivide(utcMilliseconds, 1000);
  std::time_t moment = std::time_t(seconds);
  std::tm local{};
  if (!localtime_r(&moment, &local)) return false;
  fields = {int32_t(local.tm_year) + 1900, local.tm_mon + 1, local.tm_wday, local.tm_mday,
            local.tm_hour,                 local.tm_min,     local.tm_sec,  int32_t(utcMilliseconds - seconds * 1000)};
  // A leap second (tm_sec 60) is shown as the last second of its minute.
  if (fields[kSecond] > 59) fields[kSecond] = 59;
  return true;
}

bool utcFromLocalFields(const TimeFields& fields, int64_t& utcMilliseconds) {
  if (fields[kYear] < kFirstYear || fields[kYear] > kLastYear || !validClockFields(fields)) return false;
  std::tm local{};
  local.tm_year = fields[kYear] - 1900;
  local.tm_mon = fields[kMonth] - 1;
  local.tm_mday = fields[kDay];
  local.tm_hour = fields[kHour];
  local.tm_min = fields[kMinute];
  local.tm_sec = fields[kSecond];
  local.tm_isdst = -1;
  std::time_t moment = std::mktime(&local);
  // mktime moves a local time that does not exist (skipped by a change to
  // daylight-saving time) to one that does; such fields name no moment.
  if (local.tm_year != fields[kYear] - 1900 || local.tm_mon != fields[kMonth] - 1 || local.tm_mday != fields[kDay] ||
      local.tm_hour != fields[kHour] || local.tm_min != fields[kMinute] || local.tm_sec != fields[kSecond]) {
    return false;
  }
  utcMilliseconds = int64_t(moment) * 1000 + fields[kMillisecond];
  return true;
}

TimeFields localNow(DeviceClock& clock) {
  TimeFields fields{};
  if (!localFieldsFromUtc(clock.now().time_since_epoch().count(), fields)) fields = {};
  return fields;
}

}  // namespace vantic
