// The C registry interface over the runtime's registry store.
#include <string_view>

#include "platform/device_files.h"
#include "platform/registry.h"
#include "vantic/registry.h"

namespace vantic {
namespace {

// A null pointer becomes an empty view, so a null path names the root key itself and a null name
// names the default value.
std::u16string_view textOf(const VnChar* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// The registry of this process's device root, opened for one call: outside
// code calls rarely (registration), and a fresh open always sees the root
// the environment names now.
struct DeviceRegistry {
  DeviceFiles files;
  Registry registry{files};
};

// The root number is checked before any store is opened. Writes create missing keys along the
// path, while reads only open them, so a missing key returns the not-found status.
int32_t withKey(uint32_t root, const VnChar* path, bool create, auto&& action) {
  if (root >= kRegistryRootCount) return RegistryStatus::kInvalidParameter;
  DeviceRegistry device;
  Registry& registry = device.registry;
  // A store that failed to open gives its status for every call.
  if (registry.openStatus() != RegistryStatus::kSuccess) return registry.openStatus();
  RegistryKey key;
  RegistryKey parent = Registry::rootKey(RegistryRoot(root));
  int32_t status = create ? registry.createKey(parent, textOf(path), key) : registry.openKey(parent, textOf(path), key);
  if (status != RegistryStatus::kSuccess) return status;
  return action(registry, key);
}

}  // namespace
}  // namespace vantic

using namespace vantic;

extern "C" {

int32_t vn_reg_set_value(uint32_t root, const VnChar* path, const VnChar* name, uint32_t type, const void* data,
                         uint32_t size) {
  // Null data is allowed only with size 0, which gives an empty span.
  if (!data && size) return RegistryStatus::kInvalidParameter;
  return withKey(root, path, true, [&](Registry& registry, RegistryKey key) {
    auto bytes = std::span<const uint8_t>(static_cast<const uint8_t*>(data), size);
    return registry.setValue(key, textOf(name), type, bytes);
  });
}

int32_t vn_reg_set_text(uint32_t root, const VnChar* path, const VnChar* name, const VnChar* text) {
  // The text is stored as little-endian UTF-16 with a zero unit, so "abc" becomes 8 bytes.
  std::vector<uint8_t> data = registryTextData(textOf(text));
  return vn_reg_set_value(root, path, name, RegistryType::kText, data.data(), uint32_t(data.size()));
}

int32_t vn_reg_get_value(uint32_t root, const VnChar* path, const VnChar* name, uint32_t* type, void* data,
                         uint32_t* size) {
  // A null data pointer with a valid size asks only for the stored size and type.
  if (!size) return RegistryStatus::kInvalidParameter;
  return withKey(root, path, false, [&](Registry& registry, RegistryKey key) {
    return registry.queryValue(key, textOf(name), type, static_cast<uint8_t*>(data), size);
  });
}

int32_t vn_reg_delete_key(uint32_t root, const VnChar* path) {
  // The key is found by deleteKey itself, which also refuses to delete a root, including the case
  // of a null path.
  if (root >= kRegistryRootCount) return RegistryStatus::kInvalidParameter;
  DeviceRegistry device;
  if (device.registry.openStatus() != RegistryStatus::kSuccess) return device.registry.openStatus();
  return device.registry.deleteKey(Registry::rootKey(RegistryRoot(root)), textOf(path));
}

}  // extern "C"
