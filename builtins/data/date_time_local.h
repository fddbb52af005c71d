// The device's local time: the device clock (system time plus the device
// offset) seen in the host's time zone, and the millisecond tick count.
#pragma once

#include <cstdint>

#include "builtins/data/date_time_calendar.h"

namespace vantic {

class DeviceClock;

// Milliseconds since this machine started, wrapping after about 49.7 days.
uint32_t tickCount();

// The local fields of a UTC moment (milliseconds since 1970); false when
// the moment is beyond what the time zone rules can convert.
bool localFieldsFromUtc(int64_t utcMilliseconds, TimeFields& fields);
// The UTC moment that local fields name. False when they name none: a
// field out of range, a year outside 1601 to 30827, or a local time that a
// daylight-saving change skips.
bool utcFromLocalFields(const TimeFields& fields, int64_t& utcMilliseconds);

// The device clock's local time now (all zero if it cannot be converted).
TimeFields localNow(DeviceClock& clock);

}  // namespace vantic
