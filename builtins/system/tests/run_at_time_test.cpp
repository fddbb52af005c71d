// sys_run_at_time: the time rule, and the job handed to the user's systemd
// or to at (stand-ins on PATH record what they are given).
#include <ctime>
#include <filesystem>

#include "builtins/system/run_at_time.h"
#include "builtins/system/tests/files_fixture.h"
#include "builtins/system/tests/stand_in_programs.h"
#include "platform/device_clock.h"
#include "vm/ref_string.h"

namespace vantic::testing {
namespace {

using Lines = std::vector<std::string>;

// scheduledFields keeps the current year, seconds and last field, and replaces month, day, hour
// and minute. The third field is recomputed for the new date, e.g. 6 becomes 2 for 29 February
// 2028. A date already past in this year is still returned, not moved to the next year.
TEST(ScheduledTime, MonthDayHourAndMinuteReplacedInTheCurrentYear) {
  struct Case {
    TimeFields now;
    int32_t month, day, hour, minute;
    // nullopt marks a date or time the year cannot hold: 29 February 2026, month 13, 31 April,
    // hour 24, minute -1.
    std::optional<TimeFields> wanted;
  } cases[] = {
      // 31 December asking for 1 January: this year's, already past.
      {{2026, 12, 4, 31, 23, 59, 42, 500}, 1, 1, 9, 30, TimeFields{2026, 1, 4, 1, 9, 30, 42, 500}},
      {{2026, 3, 0, 1, 8, 0, 7, 0}, 3, 1, 8, 5, TimeFields{2026, 3, 0, 1, 8, 5, 7, 0}},
      {{2028, 1, 6, 1, 0, 0, 0, 0}, 2, 29, 12, 0, TimeFields{2028, 2, 2, 29, 12, 0, 0, 0}},  // a leap year
      {{2026, 1, 4, 1, 0, 0, 0, 0}, 2, 29, 12, 0, std::nullopt},
      {{2026, 1, 4, 1, 0, 0, 0, 0}, 13, 1, 0, 0, std::nullopt},
      {{2026, 1, 4, 1, 0, 0, 0, 0}, 4, 31, 0, 0, std::nullopt},
      {{2026, 1, 4, 1, 0, 0, 0, 0}, 4, 1, 24, 0, std::nullopt},
      {{2026, 1, 4, 1, 0, 0, 0, 0}, 4, 1, 0, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scheduledFields(c.now, c.month, c.day, c.hour, c.minute), c.wanted)
        << c.month << "/" << c.day << " " << c.hour << ":" << c.minute;
  }
  TimeFields when{2026, 1, 4, 1, 9, 30, 42, 500};
  // calendarText gives the form passed as --on-calendar=, and atTimeText the form given to at
  // after -t.
  EXPECT_EQ(calendarText(when), "2026-01-01 09:30:42");
  EXPECT_EQ(atTimeText(when), "202601010930.42");
}

class RunAtTimeTest : public FilesTest {
 protected:
  RunAtTimeTest() {
    programs.add("vnrun");
    put("My Documents/alarm.app", "applet");
  }
  int32_t runAt(std::u16string_view program, int32_t month, int32_t day, int32_t hour, int32_t minute) {
    return callInt("sys_run_at_time", {text(program), integer(month), integer(day), integer(hour), integer(minute)});
  }
  // The applet's command as the stand-in runtime is found.
  Lines appletCommand() const {
    // The job runs the runtime with the device root, then "--", then the applet's device path.
    return {programs.folder() + "/vnrun", "--root", root.path(), "--", "\\My Documents\\alarm.app"};
  }
  // The value of option `name` ("--on-calendar=") among `arguments`.
  static std::string option(const Lines& arguments, const std::string& name) {
    // Returns the rest of the first argument that starts with `name`, or an empty string if none
    // does.
    for (const std::string& a : arguments)
      if (a.starts_with(name)) return a.substr(name.size());
    return {};
  }
  static std::tm localNow() {
    std::time_t now = std::time(nullptr);
    std::tm fields{};
    localtime_r(&now, &fields);
    return fields;
  }
  static std::time_t parseCalendar(const std::string& text) {
    std::tm fields{};
    // -1 lets mktime decide whether daylight saving applies at that date.
    fields.tm_isdst = -1;
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon, &fields.tm_mday, &fields.tm_hour,
                &fields.tm_min, &fields.tm_sec);
    // sscanf read the calendar's year and 1-based month; std::tm counts years from 1900 and months
    // from 0.
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    return std::mktime(&fields);
  }
  StandInPrograms programs;
};

TEST_F(RunAtTimeTest, AUserTimerStartsTheAppletsRuntime) {
  programs.add("systemd-run");
  programs.add("at");
  std::tm now = localNow();
  ASSERT_EQ(runAt(u"\\My Documents\\alarm.app", 7, 14, 6, 5), 1);
  auto arguments = programs.arguments("systemd-run");
  ASSERT_TRUE(arguments);
  char date[32];
  std::snprintf(date, sizeof date, "%04d-07-14 06:05:", now.tm_year + 1900);
  std::string calendar = option(*arguments, "--on-calendar=");
  // 19 characters is "YYYY-MM-DD HH:MM:SS"; the seconds come from the current clock, so only the
  // part up to the minute is compared.
  EXPECT_TRUE(calendar.starts_with(date) && calendar.size() == 19) << calendar;
  EXPECT_EQ((*arguments)[0], "--user");
  EXPECT_TRUE(option(*arguments, "--unit=").starts_with("vantic-run-")) << option(*arguments, "--unit=");
  auto separator = std::find(arguments->begin(), arguments->end(), "--");
  ASSERT_NE(separator, arguments->end());
  EXPECT_EQ(Lines(separator + 1, arguments->end()), appletCommand());
  // Once systemd-run succeeds, at is not tried.
  EXPECT_FALSE(programs.ran("at"));
}

// A systemd that would expand "$NAME" in the job's command line is told not
// to, where it knows how; one that does not know the switch is not given it.
TEST_F(RunAtTimeTest, APathWithADollarReachesTheJobAsWritten) {
  put("My Documents/$HOME and ${PATH}.app", "applet");
  const std::u16string applet = u"\\My Documents\\$HOME and ${PATH}.app";
  struct Case {
    std::string unknownOption;
    bool switchGiven;
  } cases[] = {{"", true}, {"--expand-environment", false}};
  for (const Case& c : cases) {
    programs.add("systemd-run", 0, c.unknownOption);
    ASSERT_EQ(runAt(applet, 7, 14, 6, 5), 1) << c.unknownOption;
    auto arguments = programs.arguments("systemd-run");
    ASSERT_TRUE(arguments);
    auto separator = std::find(arguments->begin(), arguments->end(), "--");
    ASSERT_NE(separator, arguments->end());
    EXPECT_EQ(std::find(arguments->begin(), separator, "--expand-environment=no") != separator, c.switchGiven);
    // The applet path is the last argument, with "$HOME" and "${PATH}" left as written.
    EXPECT_EQ(arguments->back(), utf8FromUtf16(applet));
  }
}

TEST_F(RunAtTimeTest, ADeviceClockSetApartIsFollowed) {
  programs.add("systemd-run");
  // The device says 31 December of this year, 23:59:30; 1 January 00:00:30
  // of the same year (the seconds stay) lies a year less a day before.
  std::tm eve = localNow();
  eve.tm_mon = 11;
  eve.tm_mday = 31;
  eve.tm_hour = 23;
  eve.tm_min = 59;
  eve.tm_sec = 30;
  eve.tm_isdst = -1;
  std::tm newYear = eve;
  newYear.tm_mon = 0;
  newYear.tm_mday = 1;
  newYear.tm_hour = 0;
  newYear.tm_min = 0;
  // The gap between the device's date and the requested date of the same year: just under a year.
  double expected = std::difftime(std::mktime(&eve), std::mktime(&newYear));
  DeviceClock clock(root.files());
  // The device clock is stored under the device root; the row must read the time from it, not from
  // the host.
  ASSERT_TRUE(clock.set(DeviceClock::TimePoint(std::chrono::seconds(std::mktime(&eve)))));
  std::time_t before = std::time(nullptr);
  ASSERT_EQ(runAt(u"\\My Documents\\alarm.app", 1, 1, 0, 0), 1);
  auto arguments = programs.arguments("systemd-run");
  ASSERT_TRUE(arguments);
  std::string calendar = option(*arguments, "--on-calendar=");
  // How far back from the real present the job was placed; it should match the device's own gap
  // within 2 seconds.
  double back = std::difftime(before, parseCalendar(calendar));
  EXPECT_NEAR(back, expected, 2) << calendar;
}

TEST_F(RunAtTimeTest, AtTakesTheJobWhenThereIsNoUserTimer) {
  struct Case {
    std::optional<int> systemd, at;
    int32_t result;
  } cases[] = {
      {std::nullopt, 0, 1},
      {1, 0, 1},  // systemd-run without a user session refuses; at takes over
      {1, 1, 0},
      {std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    for (const char* name : {"systemd-run", "at"}) {
      std::filesystem::remove(programs.folder() + "/" + name);
      std::filesystem::remove(programs.folder() + "/" + name + ".args");
      std::filesystem::remove(programs.folder() + "/" + name + ".input");
    }
    if (c.systemd) programs.add("systemd-run", *c.systemd);
    if (c.at) programs.add("at", *c.at);
    EXPECT_EQ(runAt(u"\\My Documents\\alarm.app", 7, 14, 6, 5), c.result);
    if (!c.at) continue;
    auto arguments = programs.arguments("at");
    ASSERT_TRUE(arguments);
    ASSERT_EQ(arguments->size(), 2u);
    EXPECT_EQ((*arguments)[0], "-t");
    // substr(4) skips the year, which depends on when the test runs.
    EXPECT_TRUE((*arguments)[1].substr(4).starts_with("07140605.")) << (*arguments)[1];
    std::string script = "exec";
    for (const std::string& word : appletCommand()) script += " '" + word + "'";
    // The at script execs the command with each word in single quotes, so spaces and "$" stay
    // literal.
    EXPECT_EQ(programs.input("at"), script + "\n");
  }
}

TEST_F(RunAtTimeTest, ProgramsAndTimesThatCannotBeScheduled) {
  programs.add("systemd-run");
  put("tool", "#!/bin/sh\n");
  std::filesystem::permissions(native("tool"), std::filesystem::perms::owner_all);
  put("data.txt", "");
  // A native executable under the root is scheduled as itself, without the runtime.
  ASSERT_EQ(runAt(u"\\tool", 7, 14, 6, 5), 1);  // a program of its own
  auto arguments = programs.arguments("systemd-run");
  ASSERT_TRUE(arguments);
  EXPECT_EQ(arguments->back(), native("tool"));
  // The record is removed, so the last check can show that none of the refused calls below ran
  // systemd-run.
  std::filesystem::remove(programs.folder() + "/systemd-run.args");

  EXPECT_EQ(runAt(u"\\data.txt", 7, 14, 6, 5), 0);  // not a program
  EXPECT_EQ(runAt(u"\\missing", 7, 14, 6, 5), 0);
  EXPECT_EQ(runAt(u"\\nothere.app", 7, 14, 6, 5), 0);  // no such applet
  EXPECT_EQ(runAt(u"\\My Documents", 7, 14, 6, 5), 0);
  // 30 February fails the date rule; minute 60 fails the time rule.
  EXPECT_EQ(runAt(u"\\My Documents\\alarm.app", 2, 30, 6, 5), 0);
  EXPECT_EQ(runAt(u"\\My Documents\\alarm.app", 7, 14, 6, 60), 0);
  EXPECT_FALSE(programs.ran("systemd-run"));
}

}  // namespace
}  // namespace vantic::testing
