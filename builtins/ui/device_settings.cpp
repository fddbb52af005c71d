/*
 * Reads and writes four numeric device settings, each stored at a fixed key and value name under
 * the local-machine root. The first call for a Machine picks the store: the Registry service the
 * Machine lends, or else a Registry it builds and owns from the DeviceFiles service. That choice
 * is kept for the rest of the run, and it is never retried. When neither service exists, or the
 * chosen registry failed to open, the values are kept in a per-Machine map instead.
 */
#include "builtins/ui/device_settings.h"

#include <map>
#include <memory>
#include <string_view>

#include "platform/device_files.h"
#include "platform/registry.h"
#include "vm/machine.h"

namespace vantic {
namespace {

struct SettingPlace {
  std::u16string_view key;
  std::u16string_view name;
  uint32_t defaultValue;
};

// The rows are indexed by the DeviceSetting value, so they must stay in the enum's order.
constexpr SettingPlace kPlaces[] = {
    {u"System\\Vantic\\InputPanel", u"Flags", 0},
    {u"System\\Vantic\\Power", u"BatteryIdleTimeout", 180},
    {u"System\\Vantic\\Power", u"ExternalIdleTimeout", 300},
    {u"System\\Vantic\\Keyboard", u"Enabled", 1},
};

const SettingPlace& place(DeviceSetting s) { return kPlaces[size_t(s)]; }

// The registry these settings live in, opened on first use, plus the values
// kept for the run when there is none.
struct SettingsStore {
  // Set on the first call, so a registry that is missing or failed to open is not looked for
  // again.
  bool looked = false;
  std::unique_ptr<Registry> own;
  // Points at either the lent or the owned registry, or is null when the in-memory map is in use.
  Registry* registry = nullptr;
  std::map<DeviceSetting, uint32_t> inMemory;
};

SettingsStore& store(Machine& machine) {
  SettingsStore& s = machine.state<SettingsStore>();
  if (!s.looked) {
    s.looked = true;
    if (Registry* lent = machine.service<Registry>()) {
      s.registry = lent;
    } else if (const DeviceFiles* files = machine.service<DeviceFiles>()) {
      s.own = std::make_unique<Registry>(*files);
      s.registry = s.own.get();
    }
    // A registry that failed to open is dropped here; an owned one stays allocated but is no
    // longer used.
    if (s.registry && s.registry->openStatus() != RegistryStatus::kSuccess) s.registry = nullptr;
  }
  return s;
}

}  // namespace

uint32_t readDeviceSetting(Machine& machine, DeviceSetting setting) {
  SettingsStore& s = store(machine);
  const SettingPlace& p = place(setting);
  if (s.registry) {
    uint32_t value = 0;
    if (s.registry->readNumber(RegistryRoot::LocalMachine, p.key, p.name, value) == RegistryStatus::kSuccess)
      return value;
    // With a registry present, a failed read yields the default, never a value from the in-memory
    // map.
    return p.defaultValue;
  }
  auto it = s.inMemory.find(setting);
  return it == s.inMemory.end() ? p.defaultValue : it->second;
}

bool writeDeviceSetting(Machine& machine, DeviceSetting setting, uint32_t value) {
  SettingsStore& s = store(machine);
  const SettingPlace& p = place(setting);
  if (s.registry)
    return s.registry->writeNumber(RegistryRoot::LocalMachine, p.key, p.name, value) == RegistryStatus::kSuccess;
  s.inMemory[setting] = value;
  // Writes to the in-memory map cannot fail.
  return true;
}

}  // namespace vantic
