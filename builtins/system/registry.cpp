#include <memory>
#include <optional>
#include <vector>

#include "builtins/system/registry_builtins.h"
#include "platform/device_files.h"
#include "platform/registry.h"
#include "platform/registry_hex.h"
#include "vm/little_endian.h"
#include "vm/machine.h"

namespace vantic {
namespace {

namespace St = RegistryStatus;

// Text values longer than this (terminator included) are not read.
constexpr uint32_t kTextBufferBytes = 2048;

// The machine's own connection, kept while the device root stays the same.
struct RegistryConnection {
  std::optional<DeviceFiles> defaultFiles;
  std::string root;
  std::unique_ptr<Registry> registry;
};

// The root key of an applet's root index; none when the index (taken as an
// unsigned number) is not below 4.
std::optional<RegistryKey> rootOf(const Value& index) {
  uint32_t root = uint32_t(index.asInt());
  if (root >= kRegistryRootCount) return std::nullopt;
  return Registry::rootKey(RegistryRoot(root));
}

// Writes one value, creating its key: the status of the write, or of the
// key's creation when that failed.
int32_t writeValue(Machine& m, RegistryKey root, const Value& path, const Value& name, uint32_t type,
                   std::span<const uint8_t> data) {
  Registry& registry = machineRegistry(m);
  RegistryKey key;
  if (int32_t status = registry.createKey(root, path.textView(), key); status != St::kSuccess) return status;
  return registry.setValue(key, name.textView(), type, data);
}

// The three write rows: root, key, name, then the value as `data` of `type`.
// Every failure gives a status other than 0, so a result left by an earlier
// row never passes for success: a root out of range is an invalid parameter.
void writeRow(Machine& m, Value& result, Value* args, uint32_t type, const std::vector<uint8_t>& data) {
  auto root = rootOf(args[0]);
  result.setInt(root ? writeValue(m, *root, args[1], args[2], type, data) : St::kInvalidParameter);
}

void regWriteString(Machine& m, Value& result, int, Value* args) {
  writeRow(m, result, args, RegistryType::kText, registryTextData(args[3].textView()));
}

void regWriteInt(Machine& m, Value& result, int, Value* args) {
  writeRow(m, result, args, RegistryType::kNumber, registryNumberData(uint32_t(args[3].asInt())));
}

void regWriteBinary(Machine& m, Value& result, int, Value* args) {
  writeRow(m, result, args, RegistryType::kBinary, registryHexBytes(args[3].textView()));
}

void regReadString(Machine& m, Value& result, int, Value* args) {
  result.setInt(0);
  auto root = rootOf(args[0]);
  if (!root) return;
  Registry& registry = machineRegistry(m);
  RegistryKey key;
  if (registry.openKey(*root, args[1].textView(), key) != St::kSuccess) return;
  uint8_t buffer[kTextBufferBytes];
  uint32_t type = 0, size = sizeof buffer;
  if (registry.queryValue(key, args[2].textView(), &type, buffer, &size) != St::kSuccess) return;
  if (type != RegistryType::kText || size >= kTextBufferBytes) return;
  // The text ends at its terminator or after the bytes the value holds.
  result.setString(registryDataText(std::span<const uint8_t>(buffer, size)));
}

void regReadInt(Machine& m, Value& result, int, Value* args) {
  result.setInt(0);
  auto root = rootOf(args[0]);
  if (!root) return;
  Registry& registry = machineRegistry(m);
  RegistryKey key;
  if (registry.openKey(*root, args[1].textView(), key) != St::kSuccess) return;
  uint8_t buffer[4] = {};
  uint32_t type = 0, size = sizeof buffer;
  if (registry.queryValue(key, args[2].textView(), &type, buffer, &size) != St::kSuccess) return;
  if (type != RegistryType::kNumber) return;
  result.setInt(int32_t(little_endian::load32(buffer)));
}

void regReadBinary(Machine& m, Value& result, int, Value* args) {
  result.setInt(0);
  auto root = rootOf(args[0]);
  if (!root) return;
  Registry& registry = machineRegistry(m);
  RegistryKey key;
  if (registry.openKey(*root, args[1].textView(), key) != St::kSuccess) return;
  std::u16string_view name = args[2].textView();
  uint32_t size = 0;
  if (registry.queryValue(key, name, nullptr, nullptr, &size) != St::kSuccess) return;
  // Asked size first, then read: a value changed in between is not taken.
  std::vector<uint8_t> buffer(size);
  uint32_t type = 0, read = size;
  if (registry.queryValue(key, name, &type, buffer.data(), &read) != St::kSuccess) return;
  if (type != RegistryType::kBinary || read != size) return;
  // A failed write to the address is not reported.
  m.write(uint32_t(args[3].asInt()), Value::ofString(registryHexText(buffer)));
  result.setInt(1);
}

void regDeleteKey(Machine& m, Value&, int, Value* args) {
  auto root = rootOf(args[0]);
  if (!root) return;
  machineRegistry(m).deleteKey(*root, args[1].textView());
}

// The value is held directly by the root key; no key path is taken.
void regDeleteValue(Machine& m, Value&, int, Value* args) {
  auto root = rootOf(args[0]);
  if (!root) return;
  machineRegistry(m).deleteValue(*root, args[1].textView());
}

constexpr BuiltinBinding kBindings[] = {
    {"reg_write_string", regWriteString}, {"reg_write_int", regWriteInt},
    {"reg_read_string", regReadString},   {"reg_read_int", regReadInt},
    {"reg_delete_key", regDeleteKey},     {"reg_delete_value", regDeleteValue},
    {"reg_read_binary", regReadBinary},   {"reg_write_binary", regWriteBinary},
};

}  // namespace

Registry& machineRegistry(Machine& machine) {
  if (Registry* lent = machine.service<Registry>()) return *lent;
  RegistryConnection& connection = machine.state<RegistryConnection>();
  const DeviceFiles* files = machine.service<DeviceFiles>();
  if (!files) {
    if (!connection.defaultFiles) connection.defaultFiles.emplace();
    files = &*connection.defaultFiles;
  }
  if (!connection.registry || connection.root != files->root()) {
    connection.registry = std::make_unique<Registry>(*files);
    connection.root = files->root();
  }
  return *connection.registry;
}

std::span<const BuiltinBinding> registryBuiltins() { return kBindings; }

}  // namespace vantic
