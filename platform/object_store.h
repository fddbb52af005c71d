// The device's object store: named databases of records, each record a set
// of typed properties.
//
// Kept in one SQLite file (by default `Windows/objectstore.db` in the device
// root) that several processes may use at once. Databases and records are
// named by 32-bit object identifiers, unique across the whole store and never
// given out twice while the file exists. Records keep the order in which
// they were created. A property is addressed by its platform property
// identifier: the applet's 16-bit identifier in the high half, the value
// type in the low half. Values are stored exactly as given.
//
// Operations answer as the platform's do: an identifier, a record or true
// on success, 0 or false on failure, and `status()` then says why (a
// StoreStatus: kNotFound, kAlreadyExists, kBusy, kDiskFull, ...). Every
// change is one transaction, so a failed one leaves the store as it was.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store_status.h"

namespace vantic {

class DeviceFiles;
class SqliteStore;

// The value types the store keeps (the platform's type numbers).
namespace ObjectPropertyType {
inline constexpr uint16_t kInt16 = 2;
inline constexpr uint16_t kUInt16 = 18;
inline constexpr uint16_t kInt32 = 3;
inline constexpr uint16_t kUInt32 = 19;
inline constexpr uint16_t kText = 31;      // UTF-16
inline constexpr uint16_t kFileTime = 64;  // 8 bytes, kept bit for bit
bool supported(uint16_t type);
}  // namespace ObjectPropertyType

// Seek types, as the platform numbers them.
namespace ObjectSeek {
inline constexpr uint32_t kById = 1;         // value: a record's identifier
inline constexpr uint32_t kFromBeginning = 2;  // value: index from the first record (0 = first)
inline constexpr uint32_t kFromEnd = 4;      // value: records back from the last (0 = last)
inline constexpr uint32_t kFromCurrent = 8;  // value: signed offset from the current record
// Types from 16 up search by a property value; these databases have no sort
// order to search, so such seeks find nothing.
}  // namespace ObjectSeek

// Object kinds, as the platform numbers them.
namespace ObjectKind {
inline constexpr uint16_t kInvalid = 0;
inline constexpr uint16_t kDatabase = 3;
inline constexpr uint16_t kRecord = 4;
}  // namespace ObjectKind

inline constexpr size_t kMaxDatabaseName = 31;

struct ObjectProperty {
  uint32_t propertyId = 0;    // (id << 16) | type
  std::vector<uint8_t> data;  // little-endian value; text as UTF-16LE units

  static uint32_t makeId(uint16_t id, uint16_t type) { return uint32_t(id) << 16 | type; }
  uint16_t type() const { return uint16_t(propertyId & 0xFFFF); }
  uint16_t id() const { return uint16_t(propertyId >> 16); }

  // Integer types keep the low 16 or all 32 bits of `value`.
  static ObjectProperty ofInt(uint16_t id, uint16_t type, int32_t value);
  static ObjectProperty ofText(uint16_t id, std::u16string_view text);
  static ObjectProperty ofFileTime(uint16_t id, uint64_t fileTime);

  // The integer types as a 32-bit number (16-bit signed sign-extended,
  // 16-bit unsigned zero-extended); 0 for the other types.
  int32_t asInt() const;
  std::u16string asText() const;
  uint64_t asFileTime() const;
  // Whether the data has the size the type asks for.
  bool wellFormed() const;
};

struct ObjectInfo {
  uint16_t kind = ObjectKind::kInvalid;
  // Databases.
  std::u16string name;
  bool nameValid = false;
  uint32_t type = 0;
  uint32_t recordCount = 0;
  // Both: bytes of property data (a database: of all its records).
  uint32_t size = 0;
  // Records.
  uint32_t database = 0;
  uint32_t propertyCount = 0;
};

class ObjectDatabase;

class ObjectStore {
 public:
  // The store of a device root: <root>/Windows/objectstore.db.
  explicit ObjectStore(const DeviceFiles& files);
  explicit ObjectStore(const std::string& databaseFile);
  ~ObjectStore();
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  bool ready() const;
  // kSuccess when the file is open; the status of every operation while not.
  int32_t openStatus() const;
  const std::string& file() const { return file_; }
  // The StoreStatus of the latest operation of this store or of a database
  // it opened: kSuccess after one that succeeded, else why it failed.
  int32_t status() const { return status_; }

  // A new empty database. Returns its identifier, or 0 when the name is
  // empty or longer than kMaxDatabaseName (kInvalidParameter), already used
  // (kAlreadyExists; names are compared without regard to case), or the
  // store failed.
  uint32_t createDatabase(std::u16string_view name, uint32_t type);
  // Deletes the database with all its records. Refused while this store
  // has it open (kSharingViolation), like the platform refuses to delete an
  // open database.
  bool deleteDatabase(uint32_t id);

  // Opens a database, positioned at its first record; null when missing.
  // The store must outlive the databases it opened.
  std::unique_ptr<ObjectDatabase> open(uint32_t id);
  std::unique_ptr<ObjectDatabase> openByName(std::u16string_view name);

  // Identifiers of the databases of a type (0: of every type), oldest first.
  bool databasesOfType(uint32_t type, std::vector<uint32_t>& ids);
  bool databaseExists(uint32_t id);

  // What an identifier names; false (kind kInvalid) when it names nothing.
  bool objectInfo(uint32_t id, ObjectInfo& info);

 private:
  friend class ObjectDatabase;

  // Records the status of an operation; true for kSuccess.
  bool settle(int32_t status);
  int32_t allocateId(uint32_t& id);  // inside a write transaction
  int32_t findDatabase(uint32_t id);  // with the lock held
  void opened(uint32_t id);
  void closed(uint32_t id);

  std::string file_;
  std::unique_ptr<SqliteStore> store_;
  std::mutex mutex_;
  std::map<uint32_t, int> openCounts_;
  std::atomic<int32_t> status_{StoreStatus::kSuccess};
};

// One opened database and its position (the current record).
class ObjectDatabase {
 public:
  ~ObjectDatabase();
  ObjectDatabase(const ObjectDatabase&) = delete;
  ObjectDatabase& operator=(const ObjectDatabase&) = delete;

  uint32_t id() const { return id_; }

  // Moves the position; the identifier of the record reached, or 0 (the
  // position then stays where it was).
  uint32_t seek(uint32_t how, uint32_t value);

  // Writes properties to a record of this database (0: a new record, added
  // after the others); the record's identifier, or 0. Nothing is written
  // when any property has an unsupported type or malformed data.
  uint32_t writeProperties(uint32_t record, std::span<const ObjectProperty> properties);
  // Removes properties from a record of this database; the record's
  // identifier, or 0. A property the record does not have is no failure.
  uint32_t deleteProperties(uint32_t record, std::span<const uint32_t> propertyIds);
  bool deleteRecord(uint32_t record);

  // The properties of the record at the position, in the order they were
  // first written; false when there is no record there.
  bool readProperties(std::vector<ObjectProperty>& properties);
  // One property of the record at the position; false when there is no
  // record there or it lacks the property.
  bool readProperty(uint32_t propertyId, ObjectProperty& property);

 private:
  friend class ObjectStore;
  ObjectDatabase(ObjectStore& store, uint32_t id);

  // With the store's lock held: the record at the position (the one after
  // it when it was deleted), and whether a record belongs to this database.
  int32_t currentRecord(uint32_t& record);
  int32_t findRecord(uint32_t record);

  ObjectStore& store_;
  uint32_t id_;
  uint32_t position_ = 0;  // identifier of the current record; 0 before the first
};

}  // namespace vantic
