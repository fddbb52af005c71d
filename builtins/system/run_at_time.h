// sys_run_at_time: a program started at a later time by the desktop's
// user-level scheduler (a systemd timer of the user, else an "at" job).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "builtins/data/date_time_calendar.h"

namespace vantic {

// The moment asked for: the local time `now` with month, day, hour and
// minute replaced; year, second and millisecond stay those of `now`. None
// when the fields name no real time.
std::optional<TimeFields> scheduledFields(const TimeFields& now, int32_t month, int32_t day, int32_t hour,
                                          int32_t minute);

// "YYYY-MM-DD HH:MM:SS", as a calendar event of systemd.
std::string calendarText(const TimeFields& fields);
// "YYYYMMDDhhmm.ss", as at's -t option takes it.
std::string atTimeText(const TimeFields& fields);

}  // namespace vantic
