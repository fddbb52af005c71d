/*
 * Keeps registry keys and values in a SQLite database, with keys in a tree linked by parent id and
 * names matched by their folded upper-case form. Every public method checks openStatus_ and its
 * arguments first, then takes mutex_ and runs its statements inside one read or write transaction
 * through inTransaction. A RegistryKey carries only a row id. Because ids are never reused,
 * keyExists can later report kKeyDeleted for a key whose row is gone, and lookups that find
 * nothing call it to tell "no such item" apart from "key deleted". The root-based helpers at the
 * end combine openKey or createKey with readValue or setValue.
 */
#include "platform/registry.h"

#include <array>
#include <climits>
#include <cstring>

#include "platform/device_files.h"
#include "platform/name_case.h"
#include "platform/sqlite_store.h"
#include "vm/little_endian.h"

namespace vantic {
namespace {

namespace St = RegistryStatus;

// splitPath refuses a path component longer than 255 units; setValue, readValue and deleteValue
// refuse a value name longer than 16383.
constexpr size_t kMaxKeyComponent = 255;
constexpr size_t kMaxValueName = 16383;

// Indexed by the RegistryRoot value, in the same order as schema rows 1 to 4.
constexpr std::array<std::u16string_view, kRegistryRootCount> kRootNames = {
    u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE", u"HKEY_USERS"};
constexpr std::array<std::u16string_view, kRegistryRootCount> kRootShortNames = {
    u"HKCR", u"HKCU", u"HKLM", u"HKU"};

// Keys have ids from AUTOINCREMENT, so the id of a deleted key is never
// given to a new one and an opened key can tell that it was deleted. The
// four roots are rows 1 to 4.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS registry_keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES registry_keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  folded TEXT NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS registry_keys_by_name ON registry_keys(parent, folded);
CREATE TABLE IF NOT EXISTS registry_values(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key INTEGER NOT NULL REFERENCES registry_keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS registry_values_by_name ON registry_values(key, folded);
INSERT OR IGNORE INTO registry_keys(id, parent, name, folded) VALUES
  (1, NULL, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'),
  (2, NULL, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),
  (3, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),
  (4, NULL, 'HKEY_USERS', 'HKEY_USERS');
)sql";
// Passed to SqliteStore together with kSchema when the store is opened.
constexpr int kSchemaVersion = 1;

// Key and value names are compared by their upper-case form, as the platform does.
std::u16string folded(std::u16string_view name) { return nameCompareKey(name); }

// Leading and trailing backslashes are dropped, so "\\A\\B\\" gives {"A", "B"}. An empty path
// gives no parts, which means the parent key itself. An empty part, as in "A\\\\B", is refused.
int32_t splitPath(std::u16string_view path, std::vector<std::u16string_view>& parts) {
  parts.clear();
  while (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  if (path.empty()) return St::kSuccess;
  size_t start = 0;
  while (true) {
    size_t slash = path.find(u'\\', start);
    std::u16string_view part = path.substr(start, slash == std::u16string_view::npos ? path.npos : slash - start);
    if (part.empty() || part.size() > kMaxKeyComponent) return St::kInvalidParameter;
    parts.push_back(part);
    if (slash == std::u16string_view::npos) return St::kSuccess;
    start = slash + 1;
  }
}

// Row ids start at 1, so an id of 0 or less never names a key.
bool validKey(RegistryKey key) { return key.id > 0; }
bool validValueName(std::u16string_view name) { return name.size() <= kMaxValueName; }

}  // namespace

std::u16string_view registryRootName(RegistryRoot root) {
  uint32_t index = uint32_t(root);
  return index < kRegistryRootCount ? kRootNames[index] : std::u16string_view();
}

// Full and short names match in any case: "hklm" gives root 2.
std::optional<RegistryRoot> registryRootFromName(std::u16string_view name) {
  std::u16string wanted = folded(name);
  for (uint32_t i = 0; i < kRegistryRootCount; ++i) {
    if (wanted == folded(kRootNames[i]) || wanted == folded(kRootShortNames[i])) {
      return RegistryRoot(i);
    }
  }
  return std::nullopt;
}

std::vector<uint8_t> registryTextData(std::u16string_view text) {
  std::vector<uint8_t> data;
  data.reserve((text.size() + 1) * 2);
  // The units are written little-endian and then a zero unit, so "abc" gives 61 00 62 00 63 00 00
  // 00.
  little_endian::appendUtf16(data, text);
  little_endian::append(data, 0, 2);
  return data;
}

// 7 gives 07 00 00 00.
std::vector<uint8_t> registryNumberData(uint32_t value) {
  std::vector<uint8_t> data;
  little_endian::append(data, value, 4);
  return data;
}

std::u16string registryDataText(std::span<const uint8_t> data) {
  std::u16string text;
  // Reading stops at the first zero unit or at the end; an odd trailing byte is ignored.
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    char16_t c = char16_t(little_endian::load16(&data[i]));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

Registry::Registry(const DeviceFiles& files)
    : Registry(files.registryFile()) {}

// A failed open is kept in openStatus_, and every method returns it before touching the store.
Registry::Registry(const std::string& databaseFile)
    : file_(databaseFile),
      store_(std::make_unique<SqliteStore>(databaseFile, kSchema, kSchemaVersion)),
      openStatus_(storeStatusOf(store_->openCode())) {}

Registry::~Registry() = default;

// No row means the key's row was removed; any other step result maps to a store status.
int32_t Registry::keyExists(int64_t id) {
  SqliteStatement query(store_->handle(), "SELECT 1 FROM registry_keys WHERE id = ?1");
  query.bind(1, id);
  int rc = query.step();
  if (rc == SQLITE_ROW) return St::kSuccess;
  if (rc == SQLITE_DONE) return St::kKeyDeleted;
  return storeStatusOf(rc);
}

// Only called inside a transaction. The parent is checked first, so a deleted parent gives
// kKeyDeleted rather than kNotFound.
int32_t Registry::findKey(RegistryKey parent, const std::vector<std::u16string_view>& parts,
                          int64_t& id) {
  int32_t status = keyExists(parent.id);
  if (status != St::kSuccess) return status;
  id = parent.id;
  SqliteStatement query(store_->handle(),
                        "SELECT id FROM registry_keys WHERE parent = ?1 AND folded = ?2");
  // The statement is reused one level at a time, reset after each row. With no parts, id stays the
  // parent's.
  for (std::u16string_view part : parts) {
    query.bind(1, id);
    query.bindText(2, folded(part));
    int rc = query.step();
    if (rc == SQLITE_DONE) return St::kNotFound;
    if (rc != SQLITE_ROW) return storeStatusOf(rc);
    id = query.columnInt(0);
    query.reset();
  }
  return St::kSuccess;
}

int32_t Registry::createKey(RegistryKey parent, std::u16string_view path, RegistryKey& key,
                            bool* created) {
  if (created) *created = false;
  if (openStatus_ != St::kSuccess) return openStatus_;
  if (!validKey(parent)) return St::kInvalidParameter;
  std::vector<std::u16string_view> parts;
  if (int32_t status = splitPath(path, parts); status != St::kSuccess) return status;

  // The lock is held across the whole transaction, so calls on this object never interleave their
  // statements.
  std::lock_guard lock(mutex_);
  int64_t id = parent.id;
  bool madeOne = false;
  int32_t committed = inTransaction(*store_, SqliteTransaction::Kind::Write, [&]() -> int32_t {
    // The parent is checked again inside the transaction, since it may have been deleted after
    // validKey passed.
    if (int32_t status = keyExists(parent.id); status != St::kSuccess) return status;

    SqliteStatement find(store_->handle(),
                         "SELECT id FROM registry_keys WHERE parent = ?1 AND folded = ?2");
    SqliteStatement insert(store_->handle(),
                           "INSERT INTO registry_keys(parent, name, folded) VALUES (?1, ?2, ?3)");
    // For "A\\B" where only A exists, A is found, B is inserted under A's id, and created becomes
    // true.
    for (std::u16string_view part : parts) {
      std::u16string foldedPart = folded(part);
      find.reset();
      find.bind(1, id);
      find.bindText(2, foldedPart);
      int rc = find.step();
      if (rc == SQLITE_ROW) {
        id = find.columnInt(0);
        continue;
      }
      if (rc != SQLITE_DONE) return storeStatusOf(rc);
      insert.reset();
      insert.bind(1, id);
      // The stored name keeps the caller's case; only the folded form is used for lookups and
      // uniqueness.
      insert.bindText(2, part);
      insert.bindText(3, foldedPart);
      if ((rc = insert.step()) != SQLITE_DONE) return storeStatusOf(rc);
      // The new row's id becomes the parent of the next part.
      id = sqlite3_last_insert_rowid(store_->handle());
      madeOne = true;
    }
    return St::kSuccess;
  });
  // The key is handed out only once it is committed.
  if (committed != St::kSuccess) return committed;
  key.id = id;
  if (created) *created = madeOne;
  return St::kSuccess;
}

// key is written only when the whole path is found.
int32_t Registry::openKey(RegistryKey parent, std::u16string_view path, RegistryKey& key) {
  if (openStatus_ != St::kSuccess) return openStatus_;
  if (!validKey(parent)) return St::kInvalidParameter;
  std::vector<std::u16string_view> parts;
  if (int32_t status = splitPath(path, parts); status != St::kSuccess) return status;

  std::lock_guard lock(mutex_);
  return inTransaction(*store_, SqliteTransaction::Kind::Read, [&]() -> int32_t {
    int64_t id = 0;
    if (int32_t status = findKey(parent, parts, id); status != St::kSuccess) return status;
    key.id = id;
    return St::kSuccess;
  });
}

int32_t Registry::deleteKey(RegistryKey parent, std::u16string_view path) {
  if (openStatus_ != St::kSuccess) return openStatus_;
  if (!validKey(parent)) return St::kInvalidParameter;
  std::vector<std::u16string_view> parts;
  if (int32_t status = splitPath(path, parts); status != St::kSuccess) return status;

  std::lock_guard lock(mutex_);
  return inTransaction(*store_, SqliteTransaction::Kind::Write, [&]() -> int32_t {
    int64_t id = 0;
    if (int32_t status = findKey(parent, parts, id); status != St::kSuccess) return status;
    // Ids 1 to 4 are the roots, so an empty path under a root is refused here.
    if (id <= int64_t(kRegistryRootCount)) return St::kAccessDenied;
    // The key and every key below it; their values go by the foreign keys.
    SqliteStatement remove(store_->handle(), R"sql(
      WITH RECURSIVE tree(id) AS (
        SELECT ?1 UNION ALL SELECT k.id FROM registry_keys k JOIN tree t ON k.parent = t.id)
      DELETE FROM registry_keys WHERE id IN (SELECT id FROM tree))sql");
    remove.bind(1, id);
    if (int rc = remove.step(); rc != SQLITE_DONE) return storeStatusOf(rc);
    return St::kSuccess;
  });
}

// path is cleared first, so it is empty on any failure.
int32_t Registry::keyPath(RegistryKey key, std::u16string& path) {
  path.clear();
  if (openStatus_ != St::kSuccess) return openStatus_;
  if (!validKey(key)) return St::kInvalidParameter;
  std::lock_guard lock(mutex_);
  return inTransaction(*store_, SqliteTransaction::Kind::Read, [&]() -> int32_t {
    if (int32_t status = keyExists(key.id); status != St::kSuccess) return status;
    // From the key up to (not including) its root, nearest first.
    SqliteStatement query(store_->handle(), R"sql(
      WITH RECURSIVE up(id, parent, name, depth) AS (
        SELECT id, parent, name, 0 FROM registry_keys WHERE id = ?1
        UNION ALL
        SELECT k.id, k.parent, k.name, up.depth + 1 FROM registry_keys k JOIN up ON k.id = up.parent)
      SELECT name FROM up WHERE parent IS NOT NULL ORDER BY depth DESC)sql");
    query.bind(1, key.id);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
      if (!path.empty()) path += u'\\';
      path += query.columnText(0);
    }
    // The result is the status of the step that ended the loop.
    return storeStatusOf(rc);
  });
}

// Called inside a transaction. The value's name comes back in the case it was first stored with.
int32_t Registry::fetchValue(int64_t key, std::u16string_view name, RegistryValue& value) {
  SqliteStatement query(store_->handle(),
                        "SELECT name, type, data FROM registry_values WHERE key = ?1 AND folded = ?2");
  query.bind(1, key);
  query.bindText(2, folded(name));
  int rc = query.step();
  // When no row is found, the key's existence is checked to tell a missing value from a deleted
  // key.
  if (rc == SQLITE_DONE) {
    int32_t exists = keyExists(key);
    return exists == St::kSuccess ? St::kNotFound : exists;
  }
  if (rc != SQLITE_ROW) return storeStatusOf(rc);
  value.name = query.columnText(0);
  value.type = uint32_t(query.columnInt(1));
  value.data = query.columnBlob(2);
  return St::kSuccess;
}

int32_t Registry::readValue(RegistryKey key, std::u16string_view name, RegistryValue& value) {
  if (openStatus_ != St::kSuccess) return openStatus_;
  if (!validKey(key) || !validValueName(name)) return St::kInvalidParameter;
  std::lock_guard lock(mutex_);
  return inTransaction(*store_, SqliteTransaction::Kind::Read, [&]() -> int32_t {
    return fetchValue(key.id, name, value);
  });
}

// A null size returns only the type. Null data with a size returns only the size. A buffer that is
// too small gets kMoreData and the needed size, and its contents are left untouched; for example,
// 8 bytes of data against a 4-byte buffer sets *size to 8.
int32_t Registry::queryValue(RegistryKey key, std::u16string_view name, uint32_t* type,
                             uint8_t* data, uint32_t* size) {
  if (data && !size) return St::kInvalidParameter;
  RegistryValue value;
  if (int32_t status = readValue(key, name, value); status != St::kSuccess) return status;
  if (type) *type = value.type;
  uint32_t needed = uint32_t(value.data.size());
  if (!size) return St::kSuccess;
  if (data) {
    if (*size < needed) {
      *size = needed;
      return St::kMoreData;
    }
    if (needed) std::memcpy(data, value.data.data(), needed);
  }
  *size = needed;
  return St::kSuccess;
}

int32_t Registry::setValue(RegistryKey key, std::u16string_view name, uint32_t type,
                           std::span<const uint8_t> data) {
  if (openStatus_ != St::kSuccess) return openStatus_;
  // Data larger than INT_MAX bytes is refused before any lock or transaction.
  if (!validKey(key) || !validValueName(name) || data.size() > size_t(INT_MAX)) {
    return St::kInvalidParameter;
  }
  std::lock_guard lock(mutex_);
  return inTransaction(*store_, SqliteTransaction::Kind::Write, [&]() -> int32_t {
    if (int32_t status = keyExists(key.id); status != St::kSuccess) return status;
    // An existing value keeps its name's case and its place in the order.
    SqliteStatement upsert(store_->handle(), R"sql(
      INSERT INTO registry_values(key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5)
      ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data)sql");
    upsert.bind(1, key.id);
    upsert.bindText(2, name);
    upsert.bindText(3, folded(name));
    upsert.bind(4, int64_t(type));
    upsert.bindBlob(5, data);
    if (int rc = upsert.step(); rc != SQLITE_DONE) return storeStatusOf(rc);
    return St::kSuccess;
  });
}

int32_t Registry::deleteValue(RegistryKey key, std::u16string_view name) {
  if (openStatus_ != St::kSuccess) return openStatus_;
  if (!validKey(key) || !validValueName(name)) return St::kInvalidParameter;
  std::lock_guard lock(mutex_);
  return inTransaction(*store_, SqliteTransaction::Kind::Write, [&]() -> int32_t {
    SqliteStatement remove(store_->handle(),
                           "DELETE FROM registry_values WHERE key = ?1 AND folded = ?2");
    remove.bind(1, key.id);
    remove.bindText(2, folded(name));
    if (int rc = remove.step(); rc != SQLITE_DONE) return storeStatusOf(rc);
    // No row removed means the value was missing or the key was deleted; keyExists tells which.
    if (sqlite3_changes(store_->handle()) == 0) {
      int32_t exists = keyExists(key.id);
      return exists == St::kSuccess ? St::kNotFound : exists;
    }
    return St::kSuccess;
  });
}

// Each call runs its own query, so keys added or removed between calls can shift the indexes. An
// index past the end gives kNoMoreItems.
int32_t Registry::enumKey(RegistryKey key, uint32_t index, std::u16string& name) {
  if (openStatus_ != St::kSuccess) return openStatus_;
  if (!validKey(key)) return St::kInvalidParameter;
  std::lock_guard lock(mutex_);
  return inTransaction(*store_, SqliteTransaction::Kind::Read, [&]() -> int32_t {
    SqliteStatement query(store_->handle(),
                          "SELECT name FROM registry_keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
    query.bind(1, key.id);
    query.bind(2, int64_t(index));
    int rc = query.step();
    if (rc == SQLITE_ROW) {
      name = query.columnText(0);
      return St::kSuccess;
    }
    if (rc != SQLITE_DONE) return storeStatusOf(rc);
    int32_t exists = keyExists(key.id);
    return exists == St::kSuccess ? St::kNoMoreItems : exists;
  });
}

int32_t Registry::enumValue(RegistryKey key, uint32_t index, RegistryValue& value) {
  if (openStatus_ != St::kSuccess) return openStatus_;
  if (!validKey(key)) return St::kInvalidParameter;
  std::lock_guard lock(mutex_);
  return inTransaction(*store_, SqliteTransaction::Kind::Read, [&]() -> int32_t {
    SqliteStatement query(store_->handle(),
                          "SELECT name, type, data FROM registry_values WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    query.bind(1, key.id);
    query.bind(2, int64_t(index));
    int rc = query.step();
    if (rc == SQLITE_ROW) {
      value.name = query.columnText(0);
      value.type = uint32_t(query.columnInt(1));
      value.data = query.columnBlob(2);
      return St::kSuccess;
    }
    if (rc != SQLITE_DONE) return storeStatusOf(rc);
    int32_t exists = keyExists(key.id);
    return exists == St::kSuccess ? St::kNoMoreItems : exists;
  });
}

// names is cleared first, so it is empty on an early failure.
int32_t Registry::subKeyNames(RegistryKey key, std::vector<std::u16string>& names) {
  names.clear();
  if (openStatus_ != St::kSuccess) return openStatus_;
  if (!validKey(key)) return St::kInvalidParameter;
  std::lock_guard lock(mutex_);
  return inTransaction(*store_, SqliteTransaction::Kind::Read, [&]() -> int32_t {
    if (int32_t status = keyExists(key.id); status != St::kSuccess) return status;
    SqliteStatement query(store_->handle(),
                          "SELECT name FROM registry_keys WHERE parent = ?1 ORDER BY folded");
    query.bind(1, key.id);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) names.push_back(query.columnText(0));
    return storeStatusOf(rc);
  });
}

int32_t Registry::values(RegistryKey key, std::vector<RegistryValue>& values) {
  // values is cleared first, so it is empty on an early failure.
  values.clear();
  if (openStatus_ != St::kSuccess) return openStatus_;
  if (!validKey(key)) return St::kInvalidParameter;
  std::lock_guard lock(mutex_);
  return inTransaction(*store_, SqliteTransaction::Kind::Read, [&]() -> int32_t {
    if (int32_t status = keyExists(key.id); status != St::kSuccess) return status;
    SqliteStatement query(store_->handle(),
                          "SELECT name, type, data FROM registry_values WHERE key = ?1 ORDER BY id");
    query.bind(1, key.id);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
      values.push_back({query.columnText(0), uint32_t(query.columnInt(1)), query.columnBlob(2)});
    }
    return storeStatusOf(rc);
  });
}

// Only opens the key, so a missing path gives the not-found status and nothing is created.
int32_t Registry::readNumber(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                             uint32_t& value) {
  if (uint32_t(root) >= kRegistryRootCount) return St::kInvalidParameter;
  RegistryKey key;
  if (int32_t status = openKey(rootKey(root), path, key); status != St::kSuccess) return status;
  RegistryValue stored;
  if (int32_t status = readValue(key, name, stored); status != St::kSuccess) return status;
  // The value must have the number type and exactly 4 bytes; anything else gives
  // kInvalidParameter.
  if (stored.type != RegistryType::kNumber || stored.data.size() != 4) return St::kInvalidParameter;
  value = little_endian::load32(stored.data.data());
  return St::kSuccess;
}

int32_t Registry::writeNumber(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                              uint32_t value) {
  if (uint32_t(root) >= kRegistryRootCount) return St::kInvalidParameter;
  RegistryKey key;
  // Missing keys along the path are created before the value is written.
  if (int32_t status = createKey(rootKey(root), path, key); status != St::kSuccess) return status;
  return setValue(key, name, RegistryType::kNumber, registryNumberData(value));
}

int32_t Registry::readText(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                           std::u16string& text) {
  if (uint32_t(root) >= kRegistryRootCount) return St::kInvalidParameter;
  RegistryKey key;
  if (int32_t status = openKey(rootKey(root), path, key); status != St::kSuccess) return status;
  RegistryValue stored;
  if (int32_t status = readValue(key, name, stored); status != St::kSuccess) return status;
  // Both plain and expandable text are read as they are; no expansion is done.
  if (stored.type != RegistryType::kText && stored.type != RegistryType::kExpandText) {
    return St::kInvalidParameter;
  }
  // The text ends at the first zero unit in the data.
  text = registryDataText(stored.data);
  return St::kSuccess;
}

int32_t Registry::writeText(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                            std::u16string_view text) {
  if (uint32_t(root) >= kRegistryRootCount) return St::kInvalidParameter;
  RegistryKey key;
  // Missing keys along the path are created; the value is stored with a terminating zero unit.
  if (int32_t status = createKey(rootKey(root), path, key); status != St::kSuccess) return status;
  return setValue(key, name, RegistryType::kText, registryTextData(text));
}

}  // namespace vantic
