/*
 * Keeps the device time as the system clock plus an offset stored as an eight-byte little-endian
 * value in the device registry. set() stores the difference between the wanted time and the system
 * time. now() adds whatever offset() reads back, so each call rereads the registry.
 */
#include "platform/device_clock.h"

#include <array>

#include "platform/device_files.h"
#include "platform/registry.h"

namespace vantic {
namespace {

using std::chrono::milliseconds;

constexpr size_t kOffsetBytes = 8;

std::array<uint8_t, kOffsetBytes> offsetData(milliseconds offset) {
  uint64_t bits = uint64_t(offset.count());
  std::array<uint8_t, kOffsetBytes> data{};
  // Little-endian two's complement: -1 ms is stored as eight 0xFF bytes, and 256 ms as 00 01
  // followed by six zero bytes.
  for (size_t i = 0; i < kOffsetBytes; ++i) data[i] = uint8_t(bits >> (8 * i));
  return data;
}

}  // namespace

DeviceClock::DeviceClock(const DeviceFiles& files) : registry_(std::make_unique<Registry>(files)) {}

DeviceClock::~DeviceClock() = default;

milliseconds DeviceClock::offset() {
  RegistryKey key;
  RegistryValue value;
  // A missing key or value, another type or another length all read as no offset.
  if (registry_->openKey(Registry::rootKey(RegistryRoot::LocalMachine), kKeyPath, key) != RegistryStatus::kSuccess ||
      registry_->readValue(key, kValueName, value) != RegistryStatus::kSuccess ||
      value.type != RegistryType::kNumber64 || value.data.size() != kOffsetBytes) {
    return milliseconds(0);
  }
  uint64_t bits = 0;
  for (size_t i = 0; i < kOffsetBytes; ++i) bits |= uint64_t(value.data[i]) << (8 * i);
  return milliseconds(int64_t(bits));
}

DeviceClock::TimePoint DeviceClock::now() {
  auto system = std::chrono::time_point_cast<milliseconds>(std::chrono::system_clock::now());
  return system + offset();
}

bool DeviceClock::set(TimePoint wanted) {
  auto system = std::chrono::time_point_cast<milliseconds>(std::chrono::system_clock::now());
  // The offset is measured against the same millisecond-truncated system clock that now() uses, so
  // now() reads wanted right afterwards.
  auto data = offsetData(wanted - system);
  RegistryKey key;
  return registry_->createKey(Registry::rootKey(RegistryRoot::LocalMachine), kKeyPath, key) ==
             RegistryStatus::kSuccess &&
         registry_->setValue(key, kValueName, RegistryType::kNumber64, data) == RegistryStatus::kSuccess;
}

}  // namespace vantic
