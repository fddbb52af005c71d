// The device's clock: this machine's system time plus a device offset.
//
// Setting the device's time cannot change the clock of the machine we run
// on (that needs privileges and would disturb everything else on it), so it
// moves an offset instead. The offset is kept in the device registry, so
// every program of the same device root (and every later run) sees the time
// that was set.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vantic {

class DeviceFiles;
class Registry;

class DeviceClock {
 public:
  using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;

  // The clock of the device root `files` names (its registry file).
  explicit DeviceClock(const DeviceFiles& files);
  ~DeviceClock();
  DeviceClock(const DeviceClock&) = delete;
  DeviceClock& operator=(const DeviceClock&) = delete;

  // The device's time now, in UTC, to the millisecond.
  TimePoint now();
  // Moves the offset so that now() reads `wanted` from this moment on.
  // False when the offset could not be stored (the clock is then unchanged).
  bool set(TimePoint wanted);
  // The stored offset; zero when none is stored or the registry is unreadable.
  std::chrono::milliseconds offset();

  // Where the offset lives: HKEY_LOCAL_MACHINE\<kKeyPath>, value kValueName,
  // a 64-bit number of milliseconds (two's complement).
  static constexpr std::u16string_view kKeyPath = u"Software\\Vantic\\Clock";
  static constexpr std::u16string_view kValueName = u"DeviceOffset";

 private:
  std::unique_ptr<Registry> registry_;
};

}  // namespace vantic
