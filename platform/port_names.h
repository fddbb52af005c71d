// Port names and the devices behind them.
//
// Applets name ports "COMn:"; only the first five characters of a name
// count, so "COM10:" is "COM10". A port is the device that the registry
// value of that name under HKEY_LOCAL_MACHINE\Comm\Ports names (a native
// path such as /dev/ttyUSB0, or a device path), else /dev/ttyS<n-1>. For
// one run, a PortMap (the runtime's --serial option) comes before both.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/serial_port.h"

namespace vantic {

class DeviceFiles;
class Registry;

// The registry key that maps port names to devices, below HKEY_LOCAL_MACHINE.
inline constexpr std::u16string_view kPortsKey = u"Comm\\Ports";

// The number in a registry value under HKEY_LOCAL_MACHINE: a text value
// gives its decimal digits read in order, everything else skipped
// ("Port 2 on COM3:" gives 23); a number value gives itself; a missing key
// or value, a longer value than 512 bytes or any other type gives 0.
int32_t registryPortNumber(Registry& registry, std::u16string_view key, std::u16string_view value);
// "COM%d:".
std::u16string portNameOf(int32_t number);
// The part of a port name that counts: its first five characters.
std::u16string_view portKey(std::u16string_view name);

// Devices given to ports for one run, by port key.
class PortMap {
 public:
  void set(std::u16string_view name, PortDevice device) { devices_[std::u16string(portKey(name))] = std::move(device); }
  const PortDevice* find(std::u16string_view key) const;

 private:
  std::map<std::u16string, PortDevice> devices_;
};

// The device of a port key; none for a name that is neither mapped nor of
// the form "COMn" with n from 1. `registry` and `map` may be null.
std::optional<PortDevice> portDevice(std::u16string_view key, const PortMap* map, Registry* registry,
                                     const DeviceFiles& files);

}  // namespace vantic
