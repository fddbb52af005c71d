/*
 * Resolves port keys to devices and reads port numbers from the registry. portDevice tries the
 * run's PortMap first, then the registry value under kPortsKey (with and without a trailing
 * colon), and last a /dev/ttyS device numbered from the "COMn" key. Names are compared through
 * nameCompareKey, so case does not matter.
 */
#include "platform/port_names.h"

#include "platform/device_files.h"
#include "platform/name_case.h"
#include "platform/registry.h"

namespace vantic {
namespace {

constexpr size_t kKeyLength = 5;
constexpr uint32_t kValueBufferBytes = 512;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool namesEqual(std::u16string_view a, std::u16string_view b) { return nameCompareKey(a) == nameCompareKey(b); }

// n of "COMn" or "COMn:" (any case); none for another name.
std::optional<int32_t> comNumber(std::u16string_view key) {
  // At least four characters, so something follows "COM" and back() below has a character to read.
  if (key.size() < 4 || !namesEqual(key.substr(0, 3), u"COM")) return std::nullopt;
  std::u16string_view digits = key.substr(3);
  // Only one trailing colon is stripped; "COM:" leaves no digits and yields none.
  if (digits.back() == u':') digits.remove_suffix(1);
  if (digits.empty()) return std::nullopt;
  int32_t n = 0;
  for (char16_t c : digits) {
    if (!isDigit(c)) return std::nullopt;
    n = n * 10 + (c - u'0');
  }
  return n;
}

// The device named by the registry value `name` under the ports key.
std::optional<std::string> registeredDevice(Registry& registry, std::u16string_view name, const DeviceFiles& files) {
  std::u16string text;
  if (registry.readText(RegistryRoot::LocalMachine, kPortsKey, name, text) != RegistryStatus::kSuccess ||
      text.empty()) {
    return std::nullopt;
  }
  return files.nativePath(text);
}

}  // namespace

int32_t registryPortNumber(Registry& registry, std::u16string_view key, std::u16string_view value) {
  RegistryKey opened;
  if (registry.openKey(Registry::rootKey(RegistryRoot::LocalMachine), key, opened) != RegistryStatus::kSuccess)
    return 0;
  uint8_t buffer[kValueBufferBytes];
  uint32_t type = 0, size = sizeof buffer;
  // size starts as the buffer's capacity of 512 bytes.
  if (registry.queryValue(opened, value, &type, buffer, &size) != RegistryStatus::kSuccess) return 0;
  // A number value is read little-endian from its first four bytes.
  if (type == RegistryType::kNumber && size >= 4) {
    return int32_t(uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 |
                   uint32_t(buffer[3]) << 24);
  }
  if (type != RegistryType::kText) return 0;
  uint32_t n = 0;
  for (char16_t c : registryDataText(std::span<const uint8_t>(buffer, size)))
    if (isDigit(c)) n = n * 10 + uint32_t(c - u'0');
  return int32_t(n);
}

std::u16string portNameOf(int32_t number) {
  std::string digits = std::to_string(number);
  // The digits are ASCII, so widening each char is exact: 7 gives "COM7:", and -3 gives "COM-3:".
  return u"COM" + std::u16string(digits.begin(), digits.end()) + u":";
}

std::u16string_view portKey(std::u16string_view name) { return name.substr(0, std::min(name.size(), kKeyLength)); }

// A linear scan instead of a map lookup, because keys match without case: a device set for "com3"
// is found by "COM3".
const PortDevice* PortMap::find(std::u16string_view key) const {
  for (const auto& [name, device] : devices_)
    if (namesEqual(name, key)) return &device;
  return nullptr;
}

std::optional<PortDevice> portDevice(std::u16string_view key, const PortMap* map, Registry* registry,
                                     const DeviceFiles& files) {
  if (map) {
    if (const PortDevice* mapped = map->find(key)) return *mapped;
  }
  if (registry) {
    // "COM10" is also found as "COM10:", the name it has in full.
    for (std::u16string name : {std::u16string(key), std::u16string(key) + u":"}) {
      if (auto path = registeredDevice(*registry, name, files)) return PortDevice{*path, nullptr};
      if (!key.empty() && key.back() == u':') break;
    }
  }
  std::optional<int32_t> n = comNumber(key);
  if (!n || *n < 1) return std::nullopt;
  // Port numbers start at 1 while device numbers start at 0: COM1 is /dev/ttyS0 and COM4 is
  // /dev/ttyS3.
  return PortDevice{"/dev/ttyS" + std::to_string(*n - 1), nullptr};
}

}  // namespace vantic
