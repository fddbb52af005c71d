// Broken-down times travel through applet arrays: the address of the first
// element, then consecutive Values read and written through the Machine.
// Accesses go in array order and stop at the first that fails, so a short
// array is read or filled up to its end and nothing past it is touched.
#include "builtins/data/date_time_builtins.h"

#include <array>
#include <memory>

#include "builtins/data/date_time_calendar.h"
#include "builtins/data/date_time_local.h"
#include "platform/device_clock.h"
#include "platform/device_files.h"
#include "vm/machine.h"

namespace vantic {
namespace {

struct TimeState {
  std::unique_ptr<DeviceClock> clock;
};

uint32_t addressOf(const Value& v) { return uint32_t(v.asInt()); }

// Reads every element, or stops at the first that cannot be read.
template <size_t N>
bool readFields(Machine& machine, uint32_t address, std::array<int32_t, N>& fields) {
  for (size_t k = 0; k < N; ++k) {
    Value cell;
    if (!machine.read(address + uint32_t(k), cell)) return false;
    fields[k] = cell.asInt();
  }
  return true;
}

template <size_t N>
void writeFields(Machine& machine, uint32_t address, const std::array<int32_t, N>& fields) {
  for (size_t k = 0; k < N; ++k) {
    if (!machine.write(address + uint32_t(k), Value::ofInt(fields[k]))) return;
  }
}

void timeTicks(Machine&, Value& result, int, Value*) { result.setInt(int32_t(tickCount())); }

template <TimeField Field>
void timeField(Machine& machine, Value& result, int, Value*) {
  result.setInt(localNow(machineClock(machine))[Field]);
}

void timeGet(Machine& machine, Value&, int, Value* args) {
  writeFields(machine, addressOf(args[0]), localNow(machineClock(machine)));
}

// Moves the device clock to the local time the fields name. 0 when the array
// ends early, when the fields name no local moment, or when the new offset
// could not be stored; the result is always set, so no stale value of an
// earlier call can pass for success.
void timeSet(Machine& machine, Value& result, int, Value* args) {
  TimeFields fields;
  int64_t utc = 0;
  if (!readFields(machine, addressOf(args[0]), fields) || !utcFromLocalFields(fields, utc)) return result.setInt(0);
  bool stored = machineClock(machine).set(DeviceClock::TimePoint(std::chrono::milliseconds(utc)));
  result.setInt(stored ? 1 : 0);
}

// Unreadable fields give the failure status, not 0 (which means success),
// and store nothing. A failed conversion stores the date 0.0.
void timeToDate(Machine& machine, Value& result, int, Value* args) {
  DateFields fields;
  if (!readFields(machine, addressOf(args[0]), fields)) return result.setInt(kDateStatusInvalid);
  double date = 0.0;
  int32_t status = oleDateFromFields(fields, date);
  machine.write(addressOf(args[1]), Value::ofFloat(status == 0 ? date : 0.0));
  result.setInt(status);
}

void timeFromDate(Machine& machine, Value& result, int, Value* args) {
  DateFields fields{};
  int32_t status = fieldsFromOleDate(args[0].asFloat(), fields);
  result.setInt(status);
  writeFields(machine, addressOf(args[1]), status == 0 ? fields : DateFields{});
}

void timeFromFileTime(Machine& machine, Value& result, int, Value* args) {
  TimeFields fields{};
  bool converted = fieldsFromFileTime(args[0].rawBits(), fields);
  result.setInt(converted ? 1 : 0);
  writeFields(machine, addressOf(args[1]), converted ? fields : TimeFields{});
}

void timeToFileTime(Machine& machine, Value& result, int, Value* args) {
  TimeFields fields;
  if (!readFields(machine, addressOf(args[0]), fields)) return result.setInt(0);
  uint64_t fileTime = 0;
  bool converted = fileTimeFromFields(fields, fileTime);
  Value stored;
  stored.setRawFloatBits(converted ? fileTime : 0);
  machine.write(addressOf(args[1]), stored);
  result.setInt(converted ? 1 : 0);
}

constexpr BuiltinBinding kBindings[] = {
    {"time_ticks", timeTicks},
    {"time_year", timeField<kYear>},
    {"time_month", timeField<kMonth>},
    {"time_day", timeField<kDay>},
    {"time_hour", timeField<kHour>},
    {"time_minute", timeField<kMinute>},
    {"time_second", timeField<kSecond>},
    {"time_to_date", timeToDate},
    {"time_from_date", timeFromDate},
    {"time_from_filetime", timeFromFileTime},
    {"time_to_filetime", timeToFileTime},
    {"time_set", timeSet},
    {"time_get", timeGet},
};

}  // namespace

std::span<const BuiltinBinding> timeBuiltins() { return kBindings; }

DeviceClock& machineClock(Machine& machine) {
  auto& state = machine.state<TimeState>();
  if (!state.clock) {
    if (const DeviceFiles* files = machine.service<DeviceFiles>()) {
      state.clock = std::make_unique<DeviceClock>(*files);
    } else {
      state.clock = std::make_unique<DeviceClock>(DeviceFiles());
    }
  }
  return *state.clock;
}

}  // namespace vantic
