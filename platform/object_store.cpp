/*
 * Keeps databases, records and typed properties in one SQLite file, with 32-bit identifiers drawn
 * from a shared counter. ObjectStore owns the connection, a mutex, the count of open handles per
 * database and the status of the last call. ObjectDatabase is a handle that registers itself
 * through opened and closed and keeps a position naming a record. Every public call takes the
 * mutex, runs its queries inside one read or write transaction and records its outcome through
 * settle, returning 0, false or null when it fails.
 */
#include "platform/object_store.h"

#include <algorithm>

#include "platform/device_files.h"
#include "platform/name_case.h"
#include "platform/sqlite_store.h"
#include "vm/little_endian.h"

namespace vantic {
namespace {

namespace St = StoreStatus;

// Identifiers come from one counter for databases and records alike, so an
// identifier names one object only and is never given out again, even
// after its object was deleted.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS store_counter(
  id INTEGER PRIMARY KEY CHECK (id = 1),
  next_id INTEGER NOT NULL);
INSERT OR IGNORE INTO store_counter(id, next_id) VALUES (1, 1);
CREATE TABLE IF NOT EXISTS databases(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  folded TEXT NOT NULL UNIQUE,
  type INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS databases_by_type ON databases(type, id);
CREATE TABLE IF NOT EXISTS records(
  id INTEGER PRIMARY KEY,
  db INTEGER NOT NULL REFERENCES databases(id) ON DELETE CASCADE);
CREATE INDEX IF NOT EXISTS records_by_database ON records(db, id);
CREATE TABLE IF NOT EXISTS properties(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  record INTEGER NOT NULL REFERENCES records(id) ON DELETE CASCADE,
  property INTEGER NOT NULL,
  value BLOB NOT NULL,
  UNIQUE(record, property));
)sql";
constexpr int kSchemaVersion = 1;

// Identifiers travel to applets as 32-bit integers; keep them positive.
constexpr int64_t kLastId = 0x7FFFFFFF;

// Counts and byte sums come from SQLite as 64-bit values; one above the 32-bit range, say
// 5000000000 bytes, is reported as 4294967295 instead of wrapping.
uint32_t clampSize(int64_t bytes) { return uint32_t(std::clamp<int64_t>(bytes, 0, UINT32_MAX)); }

void putLittleEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  little_endian::append(out, value, size_t(bytes));
}

// Reads as many bytes as the vector holds, so callers check the size through wellFormed first.
uint64_t getLittleEndian(const std::vector<uint8_t>& data) { return little_endian::load(data.data(), data.size()); }

}  // namespace

bool ObjectPropertyType::supported(uint16_t type) {
  switch (type) {
    case kInt16: case kUInt16: case kInt32: case kUInt32: case kText: case kFileTime: return true;
    default: return false;
  }
}

// The 16-bit types store two bytes and all others four, matching the sizes wellFormed accepts for
// the integer types.
ObjectProperty ObjectProperty::ofInt(uint16_t id, uint16_t type, int32_t value) {
  ObjectProperty p;
  p.propertyId = makeId(id, type);
  bool narrow = type == ObjectPropertyType::kInt16 || type == ObjectPropertyType::kUInt16;
  putLittleEndian(p.data, uint32_t(value), narrow ? 2 : 4);
  return p;
}

ObjectProperty ObjectProperty::ofText(uint16_t id, std::u16string_view text) {
  ObjectProperty p;
  p.propertyId = makeId(id, ObjectPropertyType::kText);
  p.data.reserve(text.size() * 2);
  little_endian::appendUtf16(p.data, text);
  return p;
}

ObjectProperty ObjectProperty::ofFileTime(uint16_t id, uint64_t fileTime) {
  ObjectProperty p;
  p.propertyId = makeId(id, ObjectPropertyType::kFileTime);
  putLittleEndian(p.data, fileTime, 8);
  return p;
}

// Text may be any even number of bytes, empty included; any type outside the six supported ones is
// never well formed.
bool ObjectProperty::wellFormed() const {
  switch (type()) {
    case ObjectPropertyType::kInt16:
    case ObjectPropertyType::kUInt16: return data.size() == 2;
    case ObjectPropertyType::kInt32:
    case ObjectPropertyType::kUInt32: return data.size() == 4;
    case ObjectPropertyType::kText: return data.size() % 2 == 0;
    case ObjectPropertyType::kFileTime: return data.size() == 8;
    default: return false;
  }
}

// The cast picks the extension: the bytes FF FF read as -1 for kInt16 and as 65535 for kUInt16;
// malformed data and non-integer types give 0.
int32_t ObjectProperty::asInt() const {
  if (!wellFormed()) return 0;
  switch (type()) {
    case ObjectPropertyType::kInt16: return int16_t(getLittleEndian(data));
    case ObjectPropertyType::kUInt16: return int32_t(uint16_t(getLittleEndian(data)));
    case ObjectPropertyType::kInt32:
    case ObjectPropertyType::kUInt32: return int32_t(uint32_t(getLittleEndian(data)));
    default: return 0;
  }
}

std::u16string ObjectProperty::asText() const {
  std::u16string text;
  if (type() != ObjectPropertyType::kText) return text;
  return little_endian::utf16(data.data(), data.size());
}

// A property of another type, or of a size other than eight bytes, reads as 0.
uint64_t ObjectProperty::asFileTime() const {
  return type() == ObjectPropertyType::kFileTime && wellFormed() ? getLittleEndian(data) : 0;
}

ObjectStore::ObjectStore(const DeviceFiles& files)
    : ObjectStore(files.objectStoreFile()) {}

ObjectStore::ObjectStore(const std::string& databaseFile)
    : file_(databaseFile), store_(std::make_unique<SqliteStore>(databaseFile, kSchema, kSchemaVersion)) {
  // A failed open is kept as the first status; ready and openStatus ask the store again on each
  // call.
  status_ = storeStatusOf(store_->openCode());
}

ObjectStore::~ObjectStore() = default;

bool ObjectStore::ready() const { return store_->openCode() == SQLITE_OK; }

int32_t ObjectStore::openStatus() const { return storeStatusOf(store_->openCode()); }

// Records the outcome for later callers and reports whether it succeeded; the callers' comma form,
// settle(status), 0, records a failure and still returns the zero their type needs.
bool ObjectStore::settle(int32_t status) {
  status_ = status;
  return status == St::kSuccess;
}

// Called inside a write transaction.
int32_t ObjectStore::allocateId(uint32_t& id) {
  SqliteStatement next(store_->handle(), "SELECT next_id FROM store_counter WHERE id = 1");
  // The schema inserts the single counter row, so finding no row means the file does not hold this
  // layout.
  if (int rc = next.step(); rc != SQLITE_ROW) return rc == SQLITE_DONE ? St::kBadDatabase : storeStatusOf(rc);
  int64_t candidate = next.columnInt(0);
  // With next_id at 0x7FFFFFFF that identifier is still handed out and 0x80000000 stored, so the
  // following call stops here.
  if (candidate < 1 || candidate > kLastId) return St::kDiskFull;  // every identifier is used
  SqliteStatement advance(store_->handle(), "UPDATE store_counter SET next_id = ?1 WHERE id = 1");
  advance.bind(1, candidate + 1);
  // The update belongs to the caller's transaction rather than one of its own.
  if (int32_t status = stepStatus(advance); status != St::kSuccess) return status;
  id = uint32_t(candidate);
  return St::kSuccess;
}

uint32_t ObjectStore::createDatabase(std::u16string_view name, uint32_t type) {
  if (!ready()) return settle(openStatus()), 0;
  // Names are 1 to kMaxDatabaseName UTF-16 units; this is checked before the lock and the
  // transaction are taken.
  if (name.empty() || name.size() > kMaxDatabaseName) return settle(St::kInvalidParameter), 0;
  std::lock_guard lock(mutex_);
  uint32_t id = 0;
  int32_t status = inTransaction(*store_, SqliteTransaction::Kind::Write, [&]() -> int32_t {
    // Uniqueness is by the folded key, so "Notes" and "NOTES" collide; checking before allocateId
    // keeps a refused name from using up an identifier.
    SqliteStatement taken(store_->handle(), "SELECT 1 FROM databases WHERE folded = ?1");
    taken.bindText(1, nameCompareKey(name));
    if (int rc = taken.step(); rc != SQLITE_DONE) return rc == SQLITE_ROW ? St::kAlreadyExists : storeStatusOf(rc);
    if (int32_t allocated = allocateId(id); allocated != St::kSuccess) return allocated;
    SqliteStatement insert(store_->handle(),
                           "INSERT INTO databases(id, name, folded, type) VALUES (?1, ?2, ?3, ?4)");
    insert.bind(1, id);
    insert.bindText(2, name);
    insert.bindText(3, nameCompareKey(name));
    insert.bind(4, int64_t(type));
    return stepStatus(insert);
  });
  return settle(status) ? id : 0;
}

bool ObjectStore::deleteDatabase(uint32_t id) {
  if (!ready()) return settle(openStatus());
  std::lock_guard lock(mutex_);
  // Any ObjectDatabase handle still alive for the database blocks its deletion with
  // kSharingViolation.
  if (auto it = openCounts_.find(id); it != openCounts_.end() && it->second > 0) {
    return settle(St::kSharingViolation);
  }
  return settle(inTransaction(*store_, SqliteTransaction::Kind::Write, [&]() -> int32_t {
    SqliteStatement remove(store_->handle(), "DELETE FROM databases WHERE id = ?1");
    remove.bind(1, id);
    if (int32_t status = stepStatus(remove); status != St::kSuccess) return status;
    // Deleting an identifier that is not a database changes no row and reports kNotFound; its
    // records are left to the schema's ON DELETE CASCADE.
    return sqlite3_changes(store_->handle()) == 0 ? St::kNotFound : St::kSuccess;
  }));
}

// Called with the lock held.
int32_t ObjectStore::findDatabase(uint32_t id) {
  SqliteStatement query(store_->handle(), "SELECT 1 FROM databases WHERE id = ?1");
  query.bind(1, id);
  int rc = query.step();
  if (rc == SQLITE_ROW) return St::kSuccess;
  return rc == SQLITE_DONE ? St::kNotFound : storeStatusOf(rc);
}

bool ObjectStore::databaseExists(uint32_t id) {
  if (!ready()) return settle(openStatus());
  std::lock_guard lock(mutex_);
  return settle(findDatabase(id));
}

std::unique_ptr<ObjectDatabase> ObjectStore::open(uint32_t id) {
  // Identifier 0 is answered without a query, since the counter starts at 1.
  if (id == 0) return settle(St::kNotFound), nullptr;
  if (!databaseExists(id)) return nullptr;
  return std::unique_ptr<ObjectDatabase>(new ObjectDatabase(*this, id));
}

std::unique_ptr<ObjectDatabase> ObjectStore::openByName(std::u16string_view name) {
  if (!ready()) return settle(openStatus()), nullptr;
  uint32_t id = 0;
  {
    std::lock_guard lock(mutex_);
    SqliteStatement query(store_->handle(), "SELECT id FROM databases WHERE folded = ?1");
    query.bindText(1, nameCompareKey(name));
    int rc = query.step();
    if (rc != SQLITE_ROW) return settle(rc == SQLITE_DONE ? St::kNotFound : storeStatusOf(rc)), nullptr;
    id = uint32_t(query.columnInt(0));
    settle(St::kSuccess);
  }
  // The lock is released before this point because the handle's constructor calls opened, which
  // takes the same mutex.
  return std::unique_ptr<ObjectDatabase>(new ObjectDatabase(*this, id));
}

bool ObjectStore::databasesOfType(uint32_t type, std::vector<uint32_t>& ids) {
  ids.clear();
  if (!ready()) return settle(openStatus());
  std::lock_guard lock(mutex_);
  SqliteStatement query(store_->handle(),
                        "SELECT id FROM databases WHERE ?1 = 0 OR type = ?1 ORDER BY id");
  query.bind(1, int64_t(type));
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) ids.push_back(uint32_t(query.columnInt(0)));
  // A failed step leaves no partial list behind.
  if (rc != SQLITE_DONE) ids.clear();
  return settle(storeStatusOf(rc));
}

bool ObjectStore::objectInfo(uint32_t id, ObjectInfo& info) {
  info = ObjectInfo();
  if (!ready()) return settle(openStatus());
  if (id == 0) return settle(St::kNotFound);
  std::lock_guard lock(mutex_);
  return settle(inTransaction(*store_, SqliteTransaction::Kind::Read, [&]() -> int32_t {
    // Identifiers are shared between databases and records, so the database table is tried first
    // and the record table only when it has no row.
    SqliteStatement database(store_->handle(), R"sql(
      SELECT d.name, d.type,
             (SELECT count(*) FROM records r WHERE r.db = d.id),
             (SELECT coalesce(sum(length(p.value)), 0) FROM records r JOIN properties p ON p.record = r.id
               WHERE r.db = d.id)
        FROM databases d WHERE d.id = ?1)sql");
    database.bind(1, id);
    int rc = database.step();
    if (rc == SQLITE_ROW) {
      info.kind = ObjectKind::kDatabase;
      info.name = database.columnText(0);
      info.nameValid = !info.name.empty();
      info.type = uint32_t(database.columnInt(1));
      info.recordCount = clampSize(database.columnInt(2));
      info.size = clampSize(database.columnInt(3));
      return St::kSuccess;
    }
    if (rc != SQLITE_DONE) return storeStatusOf(rc);
    // The LEFT JOIN with count(p.seq) gives 0 properties and size 0 for a record without any, and
    // GROUP BY makes a missing record yield no row instead of one aggregate row of nulls.
    SqliteStatement record(store_->handle(), R"sql(
      SELECT r.db, count(p.seq), coalesce(sum(length(p.value)), 0)
        FROM records r LEFT JOIN properties p ON p.record = r.id WHERE r.id = ?1 GROUP BY r.id)sql");
    record.bind(1, id);
    rc = record.step();
    if (rc == SQLITE_ROW) {
      info.kind = ObjectKind::kRecord;
      info.database = uint32_t(record.columnInt(0));
      info.propertyCount = clampSize(record.columnInt(1));
      info.size = clampSize(record.columnInt(2));
      return St::kSuccess;
    }
    return rc == SQLITE_DONE ? St::kNotFound : storeStatusOf(rc);
  }));
}

void ObjectStore::opened(uint32_t id) {
  std::lock_guard lock(mutex_);
  ++openCounts_[id];
}

void ObjectStore::closed(uint32_t id) {
  std::lock_guard lock(mutex_);
  // An entry is erased when its count reaches zero, so the map only holds databases with a count
  // above zero.
  if (--openCounts_[id] <= 0) openCounts_.erase(id);
}

ObjectDatabase::ObjectDatabase(ObjectStore& store, uint32_t id) : store_(store), id_(id) {
  // Registering here and unregistering in the destructor ties the open count to the handle's
  // lifetime.
  store_.opened(id_);
}

ObjectDatabase::~ObjectDatabase() { store_.closed(id_); }

// Called with the store's lock held. The record at the position (the one
// after it when it was deleted); kNotFound when there is none.
int32_t ObjectDatabase::currentRecord(uint32_t& record) {
  // position_ holds a record identifier; with records 5 and 9 and position 7, left by deleting
  // record 7, the current record is 9.
  SqliteStatement query(store_.store_->handle(),
                        "SELECT id FROM records WHERE db = ?1 AND id >= ?2 ORDER BY id LIMIT 1");
  query.bind(1, id_);
  query.bind(2, position_);
  int rc = query.step();
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? St::kNotFound : storeStatusOf(rc);
  record = uint32_t(query.columnInt(0));
  return St::kSuccess;
}

// Called with the store's lock held.
int32_t ObjectDatabase::findRecord(uint32_t record) {
  // Matching db as well keeps a record of another database from being reached through this handle.
  SqliteStatement query(store_.store_->handle(), "SELECT 1 FROM records WHERE id = ?1 AND db = ?2");
  query.bind(1, record);
  query.bind(2, id_);
  int rc = query.step();
  if (rc == SQLITE_ROW) return St::kSuccess;
  return rc == SQLITE_DONE ? St::kNotFound : storeStatusOf(rc);
}

uint32_t ObjectDatabase::seek(uint32_t how, uint32_t value) {
  std::lock_guard lock(store_.mutex_);
  sqlite3* db = store_.store_->handle();
  uint32_t found = 0;
  int32_t status = inTransaction(*store_.store_, SqliteTransaction::Kind::Read, [&]() -> int32_t {
    // The record `index` places after the first, in order of creation.
    auto recordAt = [&](int64_t index) -> int32_t {
      if (index < 0) return St::kNotFound;
      SqliteStatement query(db, "SELECT id FROM records WHERE db = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
      query.bind(1, id_);
      query.bind(2, index);
      int rc = query.step();
      if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? St::kNotFound : storeStatusOf(rc);
      found = uint32_t(query.columnInt(0));
      return St::kSuccess;
    };
    // The number of records, or of those before the position.
    auto count = [&](bool beforePosition, int64_t& n) -> int32_t {
      SqliteStatement query(db, beforePosition
                                    ? "SELECT count(*) FROM records WHERE db = ?1 AND id < ?2"
                                    : "SELECT count(*) FROM records WHERE db = ?1");
      query.bind(1, id_);
      if (beforePosition) query.bind(2, position_);
      int rc = query.step();
      // count(*) always yields a row, so SQLITE_DONE here is treated as an error.
      if (rc != SQLITE_ROW) return storeStatusOf(rc == SQLITE_DONE ? SQLITE_ERROR : rc);
      n = query.columnInt(0);
      return St::kSuccess;
    };
    int64_t n = 0;
    switch (how) {
      case ObjectSeek::kById: {
        int32_t owned = findRecord(value);
        if (owned == St::kSuccess) found = value;
        return owned;
      }
      case ObjectSeek::kFromBeginning:
        return recordAt(int64_t(value));
      case ObjectSeek::kFromEnd:
        if (int32_t status = count(false, n); status != St::kSuccess) return status;
        // Value 0 from the end is index n - 1, the last record; a value past the start makes the
        // index negative, and recordAt returns kNotFound.
        return recordAt(n - 1 - int64_t(value));
      case ObjectSeek::kFromCurrent:
        // The current record's index: the records before the position.
        if (int32_t status = count(true, n); status != St::kSuccess) return status;
        // The value is read as signed, so 0xFFFFFFFF moves back one: with records 3, 5 and 8 and
        // position 5, one record lies before, and index 1 - 1 = 0 gives record 3.
        return recordAt(n + int64_t(int32_t(value)));
      default:
        return St::kNotFound;  // value seeks: no sort order to search
    }
  });
  // On failure the position stays where it was and 0 is returned.
  if (!store_.settle(status)) return 0;
  position_ = found;
  return found;
}

uint32_t ObjectDatabase::writeProperties(uint32_t record, std::span<const ObjectProperty> properties) {
  for (const ObjectProperty& p : properties) {
    // Every property is checked before anything is written, so one bad property leaves the record
    // untouched.
    if (!ObjectPropertyType::supported(p.type()) || !p.wellFormed()) return store_.settle(St::kInvalidParameter), 0;
  }
  // The checks above need no connection, so a bad property is reported as kInvalidParameter even
  // when the store failed to open.
  if (!store_.ready()) return store_.settle(store_.openStatus()), 0;
  std::lock_guard lock(store_.mutex_);
  sqlite3* db = store_.store_->handle();
  int32_t status = inTransaction(*store_.store_, SqliteTransaction::Kind::Write, [&]() -> int32_t {
    // Record 0 asks for a new record in this database, which must still exist; the new identifier
    // is returned to the caller.
    if (record == 0) {
      if (int32_t exists = store_.findDatabase(id_); exists != St::kSuccess) return exists;
      if (int32_t allocated = store_.allocateId(record); allocated != St::kSuccess) return allocated;
      SqliteStatement insert(db, "INSERT INTO records(id, db) VALUES (?1, ?2)");
      insert.bind(1, record);
      insert.bind(2, id_);
      if (int32_t inserted = stepStatus(insert); inserted != St::kSuccess) return inserted;
    } else if (int32_t owned = findRecord(record); owned != St::kSuccess) {
      return owned;
    }
    // A property written again keeps its place among the record's properties.
    SqliteStatement upsert(db, R"sql(
      INSERT INTO properties(record, property, value) VALUES (?1, ?2, ?3)
      ON CONFLICT(record, property) DO UPDATE SET value = excluded.value)sql");
    for (const ObjectProperty& p : properties) {
      // The statement is prepared once and reset before each property, since a stepped statement
      // must be reset before it runs again.
      upsert.reset();
      upsert.bind(1, record);
      upsert.bind(2, p.propertyId);
      upsert.bindBlob(3, p.data);
      if (int32_t written = stepStatus(upsert); written != St::kSuccess) return written;
    }
    return St::kSuccess;
  });
  // Writing does not move the position.
  return store_.settle(status) ? record : 0;
}

uint32_t ObjectDatabase::deleteProperties(uint32_t record, std::span<const uint32_t> propertyIds) {
  if (!store_.ready()) return store_.settle(store_.openStatus()), 0;
  std::lock_guard lock(store_.mutex_);
  int32_t status = inTransaction(*store_.store_, SqliteTransaction::Kind::Write, [&]() -> int32_t {
    // The record must belong to this database before any property is removed.
    if (int32_t owned = findRecord(record); owned != St::kSuccess) return owned;
    SqliteStatement remove(store_.store_->handle(),
                           "DELETE FROM properties WHERE record = ?1 AND property = ?2");
    for (uint32_t propertyId : propertyIds) {
      remove.reset();
      remove.bind(1, record);
      remove.bind(2, propertyId);
      // No change count is checked here, unlike deleteRecord.
      if (int32_t removed = stepStatus(remove); removed != St::kSuccess) return removed;
    }
    return St::kSuccess;
  });
  return store_.settle(status) ? record : 0;
}

bool ObjectDatabase::deleteRecord(uint32_t record) {
  if (!store_.ready()) return store_.settle(store_.openStatus());
  std::lock_guard lock(store_.mutex_);
  return store_.settle(inTransaction(*store_.store_, SqliteTransaction::Kind::Write, [&]() -> int32_t {
    SqliteStatement remove(store_.store_->handle(), "DELETE FROM records WHERE id = ?1 AND db = ?2");
    remove.bind(1, record);
    remove.bind(2, id_);
    if (int32_t status = stepStatus(remove); status != St::kSuccess) return status;
    // A record of another database, or a missing one, changes no row and gives kNotFound; the
    // position is kept, so currentRecord then moves on to the next record.
    return sqlite3_changes(store_.store_->handle()) == 0 ? St::kNotFound : St::kSuccess;
  }));
}

bool ObjectDatabase::readProperties(std::vector<ObjectProperty>& properties) {
  properties.clear();
  if (!store_.ready()) return store_.settle(store_.openStatus());
  std::lock_guard lock(store_.mutex_);
  int32_t status = inTransaction(*store_.store_, SqliteTransaction::Kind::Read, [&]() -> int32_t {
    uint32_t record = 0;
    if (int32_t found = currentRecord(record); found != St::kSuccess) return found;
    SqliteStatement query(store_.store_->handle(),
                          "SELECT property, value FROM properties WHERE record = ?1 ORDER BY seq");
    query.bind(1, record);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
      properties.push_back({uint32_t(query.columnInt(0)), query.columnBlob(1)});
    }
    return storeStatusOf(rc);
  });
  // Rows read before a failing step are dropped.
  if (status != St::kSuccess) properties.clear();
  return store_.settle(status);
}

bool ObjectDatabase::readProperty(uint32_t propertyId, ObjectProperty& property) {
  if (!store_.ready()) return store_.settle(store_.openStatus());
  std::lock_guard lock(store_.mutex_);
  return store_.settle(inTransaction(*store_.store_, SqliteTransaction::Kind::Read, [&]() -> int32_t {
    uint32_t record = 0;
    if (int32_t found = currentRecord(record); found != St::kSuccess) return found;
    SqliteStatement query(store_.store_->handle(),
                          "SELECT value FROM properties WHERE record = ?1 AND property = ?2");
    query.bind(1, record);
    query.bind(2, propertyId);
    int rc = query.step();
    // On failure `property` is left as the caller passed it.
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? St::kNotFound : storeStatusOf(rc);
    property.propertyId = propertyId;
    property.data = query.columnBlob(0);
    return St::kSuccess;
  }));
}

}  // namespace vantic
