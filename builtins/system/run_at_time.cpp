#include "builtins/system/run_at_time.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "builtins/data/date_time_builtins.h"
#include "builtins/data/date_time_local.h"
#include "builtins/system/companion_programs.h"
#include "builtins/system/files.h"
#include "builtins/system/system_builtins.h"
#include "platform/device_clock.h"
#include "platform/device_files.h"
#include "platform/process_start.h"
#include "vm/machine.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

// The scheduler only records the job; it answers at once.
constexpr auto kSchedulerWait = std::chrono::seconds(10);

// Passed on to a job of the user's systemd, whose environment is the user
// manager's own: what a program needs to reach this desktop.
constexpr const char* kJobEnvironment[] = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "PATH"};

// Jobs of one runtime are told apart by a count.
struct JobCount {
  int next = 0;
};

std::string sh(std::string_view word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Newer systemd expands $NAME in a transient job's command line unless told
// not to; one that does not know the switch refuses it, before it would
// answer --version.
constexpr const char* kNoExpansion = "--expand-environment=no";

bool knowsOption(const std::string& scheduler, const char* option) {
  return runWithin({scheduler, {option, "--version"}, {}}, kSchedulerWait) == ProcessVerdict::Succeeded;
}

ProcessRequest systemdRequest(const std::string& scheduler, const std::vector<std::string>& command,
                              const TimeFields& when, int job) {
  std::string stamp = atTimeText(when);
  stamp.erase(stamp.find('.'), 1);
  std::string unit = "vantic-run-" + stamp + "-" + std::to_string(::getpid()) + "-" + std::to_string(job);
  ProcessRequest request{scheduler,
                         {"--user", "--unit=" + unit, "--description=Vantic: " + command.back(),
                          "--on-calendar=" + calendarText(when), "--timer-property=AccuracySec=1s"},
                         {}};
  for (const char* name : kJobEnvironment)
    if (const char* value = std::getenv(name)) request.arguments.push_back(std::string("--setenv=") + name + "=" + value);
  // The command reaches the job as written, "$" and all.
  if (knowsOption(scheduler, kNoExpansion)) request.arguments.push_back(kNoExpansion);
  request.arguments.push_back("--");
  request.arguments.insert(request.arguments.end(), command.begin(), command.end());
  return request;
}

// at reads its job as a shell script: every word is quoted, so the paths
// stay words whatever they hold.
ProcessRequest atRequest(const std::string& scheduler, const std::vector<std::string>& command,
                         const TimeFields& when, int) {
  std::string script = "exec";
  for (const std::string& word : command) script += " " + sh(word);
  return {scheduler, {"-t", atTimeText(when)}, script + "\n"};
}

struct Scheduler {
  std::string_view program;
  ProcessRequest (*request)(const std::string&, const std::vector<std::string>&, const TimeFields&, int);
};
constexpr Scheduler kSchedulers[] = {{"systemd-run", systemdRequest}, {"at", atRequest}};

// The command that starts `program` later: an applet (a file that is there)
// through a runtime, anything else as a program file of its own. Empty when
// there is none.
std::vector<std::string> jobCommand(Machine& m, std::u16string_view program) {
  if (isAppletName(program)) {
    struct stat applet {};
    std::string native = machineFiles(m).nativePath(program);
    if (::stat(native.c_str(), &applet) != 0 || !S_ISREG(applet.st_mode)) return {};
    ProcessRequest runtime = runtimeRequest(m, program);
    if (runtime.program.empty()) return {};
    std::vector<std::string> command{runtime.program};
    command.insert(command.end(), runtime.arguments.begin(), runtime.arguments.end());
    return command;
  }
  std::string native = findProgram(machineFiles(m).nativePath(program));
  if (native.empty()) return {};
  return {native};
}

// The device clock's local time, moved to this machine's clock (the device
// clock may have been set apart from it).
std::optional<TimeFields> machineLocalTime(DeviceClock& clock, const TimeFields& deviceLocal) {
  int64_t deviceUtc = 0;
  if (!utcFromLocalFields(deviceLocal, deviceUtc)) return std::nullopt;
  TimeFields local{};
  if (!localFieldsFromUtc(deviceUtc - clock.offset().count(), local)) return std::nullopt;
  return local;
}

void sysRunAtTime(Machine& m, Value& result, int, Value* args) {
  result.setInt(0);
  DeviceClock& clock = machineClock(m);
  auto wanted = scheduledFields(localNow(clock), args[1].asInt(), args[2].asInt(), args[3].asInt(), args[4].asInt());
  if (!wanted) return;
  std::optional<TimeFields> when = machineLocalTime(clock, *wanted);
  std::vector<std::string> command = jobCommand(m, args[0].textView());
  if (!when || command.empty()) return;
  int job = m.state<JobCount>().next++;
  // A scheduler that is there but refuses (systemd without a user session)
  // hands the job on to the next.
  for (const Scheduler& scheduler : kSchedulers) {
    std::string program = findProgram(scheduler.program);
    if (program.empty()) continue;
    if (runWithin(scheduler.request(program, command, *when, job), kSchedulerWait) == ProcessVerdict::Succeeded) {
      result.setInt(1);
      return;
    }
  }
}

constexpr BuiltinBinding kBindings[] = {
    {"sys_run_at_time", sysRunAtTime},
};

}  // namespace

std::optional<TimeFields> scheduledFields(const TimeFields& now, int32_t month, int32_t day, int32_t hour,
                                          int32_t minute) {
  TimeFields fields = now;
  fields[kMonth] = month;
  fields[kDay] = day;
  fields[kHour] = hour;
  fields[kMinute] = minute;
  if (!validClockFields(fields)) return std::nullopt;
  fields[kDayOfWeek] = fieldsFromMilliseconds(millisecondsFromFields(fields))[kDayOfWeek];
  return fields;
}

std::string calendarText(const TimeFields& f) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f[kYear], f[kMonth], f[kDay], f[kHour], f[kMinute],
                f[kSecond]);
  return text;
}

std::string atTimeText(const TimeFields& f) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d.%02d", f[kYear], f[kMonth], f[kDay], f[kHour], f[kMinute],
                f[kSecond]);
  return text;
}

std::span<const BuiltinBinding> schedulingBuiltins() { return kBindings; }

}  // namespace vantic
