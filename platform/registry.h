// The device registry: four root keys, keys below them addressed by
// backslash-separated paths, and typed named values in each key.
//
// Kept in one SQLite file (by default `Windows/registry.db` in the device
// root) that several processes may read and write at once. Key and value
// names are matched without regard to case and keep the case they were
// created with. Every write is one transaction: a process killed mid-write
// leaves the registry as it was before or after that write.
//
// Results are the platform's status numbers (RegistryStatus): 0 for success.
// A Registry object may be used from several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store_status.h"

namespace vantic {

class DeviceFiles;
class SqliteStore;

enum class RegistryRoot : uint32_t {
  ClassesRoot = 0,   // HKEY_CLASSES_ROOT
  CurrentUser = 1,   // HKEY_CURRENT_USER
  LocalMachine = 2,  // HKEY_LOCAL_MACHINE
  Users = 3,         // HKEY_USERS
};
inline constexpr uint32_t kRegistryRootCount = 4;

// "HKEY_CURRENT_USER" and so on.
std::u16string_view registryRootName(RegistryRoot root);
// The root of a full name or its short form (HKCU, HKLM, HKCR, HKU), any case.
std::optional<RegistryRoot> registryRootFromName(std::u16string_view name);

// The platform's status numbers, shared with the object store.
namespace RegistryStatus = StoreStatus;

// The platform's value type numbers. Other numbers are stored and returned
// as they are; the data is never interpreted by the store.
namespace RegistryType {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kText = 1;          // REG_SZ: UTF-16LE with a terminating 0
inline constexpr uint32_t kExpandText = 2;    // REG_EXPAND_SZ
inline constexpr uint32_t kBinary = 3;        // REG_BINARY
inline constexpr uint32_t kNumber = 4;        // REG_DWORD: 32-bit little-endian
inline constexpr uint32_t kNumberBigEndian = 5;
inline constexpr uint32_t kMultiText = 7;     // REG_MULTI_SZ
inline constexpr uint32_t kNumber64 = 11;     // REG_QWORD
}  // namespace RegistryType

// A key opened or created by the registry. It stays valid while the key
// exists; operations on a key that was deleted meanwhile give kKeyDeleted.
struct RegistryKey {
  int64_t id = 0;
};

struct RegistryValue {
  std::u16string name;  // empty: the key's default value
  uint32_t type = RegistryType::kNone;
  std::vector<uint8_t> data;
};

// Byte encodings of the common types.
std::vector<uint8_t> registryTextData(std::u16string_view text);  // adds the terminator
std::vector<uint8_t> registryNumberData(uint32_t value);
// The text of REG_SZ-like data, cut at the first terminator.
std::u16string registryDataText(std::span<const uint8_t> data);

class Registry {
 public:
  // The registry of a device root: <root>/Windows/registry.db.
  explicit Registry(const DeviceFiles& files);
  // The registry kept in this file.
  explicit Registry(const std::string& databaseFile);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // kSuccess when the file is open; every operation returns this status
  // while it is not.
  int32_t openStatus() const { return openStatus_; }
  const std::string& file() const { return file_; }

  // The root key itself; no key (kInvalidParameter on use) for a number
  // that names no root.
  static RegistryKey rootKey(RegistryRoot root) {
    return uint32_t(root) < kRegistryRootCount ? RegistryKey{int64_t(root) + 1} : RegistryKey{};
  }

  // Keys. `path` is below `parent`; components are separated by "\", a
  // leading or trailing "\" is ignored, an empty path names `parent` itself.
  // Components are at most 255 characters; an empty component (as in
  // "a\\b") is kInvalidParameter.
  //
  // Creates the key with every missing key on its path, or opens it.
  int32_t createKey(RegistryKey parent, std::u16string_view path, RegistryKey& key,
                    bool* created = nullptr);
  int32_t openKey(RegistryKey parent, std::u16string_view path, RegistryKey& key);
  // Deletes the key with all its values and every key below it. A root key
  // cannot be deleted (kAccessDenied).
  int32_t deleteKey(RegistryKey parent, std::u16string_view path);

  // The path of an opened key below its root, with the case its names were
  // created with ("Software\\Vantic"); empty for a root key.
  int32_t keyPath(RegistryKey key, std::u16string& path);

  // Values of an opened key; the empty name is the default value.
  //
  // The size-then-read protocol: with `data` null, `*size` receives the
  // value's size in bytes. With `data`, `*size` is the buffer's size in; when
  // the value fits it is copied and `*size` is set to its size, otherwise the
  // result is kMoreData and `*size` is set to the size needed. `type` (may
  // be null) receives the value's type either way.
  int32_t queryValue(RegistryKey key, std::u16string_view name, uint32_t* type, uint8_t* data,
                     uint32_t* size);
  int32_t readValue(RegistryKey key, std::u16string_view name, RegistryValue& value);
  int32_t setValue(RegistryKey key, std::u16string_view name, uint32_t type,
                   std::span<const uint8_t> data);
  int32_t deleteValue(RegistryKey key, std::u16string_view name);

  // Enumeration by index (sub-keys in name order, values in order of
  // creation); kNoMoreItems past the end.
  int32_t enumKey(RegistryKey key, uint32_t index, std::u16string& name);
  int32_t enumValue(RegistryKey key, uint32_t index, RegistryValue& value);
  // All at once, in the same orders.
  int32_t subKeyNames(RegistryKey key, std::vector<std::u16string>& names);
  int32_t values(RegistryKey key, std::vector<RegistryValue>& values);

  // One-call helpers for settings kept by the programs themselves.
  // readNumber: kInvalidParameter when the value is not REG_DWORD.
  int32_t readNumber(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                     uint32_t& value);
  int32_t writeNumber(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                      uint32_t value);
  // readText: kInvalidParameter when the value is not REG_SZ or REG_EXPAND_SZ.
  int32_t readText(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                   std::u16string& text);
  int32_t writeText(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                    std::u16string_view text);

 private:
  int32_t findKey(RegistryKey parent, const std::vector<std::u16string_view>& parts, int64_t& id);
  int32_t keyExists(int64_t id);
  int32_t fetchValue(int64_t key, std::u16string_view name, RegistryValue& value);

  std::string file_;
  std::unique_ptr<SqliteStore> store_;
  int32_t openStatus_;
  std::mutex mutex_;
};

}  // namespace vantic
