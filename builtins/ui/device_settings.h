// Device settings that have no counterpart on a Linux desktop: the input
// panel's flags, the idle time-outs on battery and on external power, and
// whether the hardware keyboard is enabled. They are kept in the device
// registry (HKEY_LOCAL_MACHINE\System\Vantic\...) so that what one applet
// sets is read back later, by it or by another runtime; when no registry can
// be opened they are kept in the Machine for the run.
#pragma once

#include <cstdint>

namespace vantic {

class Machine;

enum class DeviceSetting {
  InputPanelFlags,     // bit 0: the input panel is shown
  BatteryIdleTimeout,  // seconds
  ExternalIdleTimeout, // seconds
  KeyboardEnabled,     // 1 or 0
};

// Reads the setting, or its default when it was never set.
uint32_t readDeviceSetting(Machine& machine, DeviceSetting setting);
// Stores the setting; false when it could not be stored.
bool writeDeviceSetting(Machine& machine, DeviceSetting setting, uint32_t value);

}  // namespace vantic
