#include "platform/object_store.h"

#include <algorithm>

#include "platform/device_files.h"
#include "platform/name_case.h"
#include "platform/sqlite_store.h"
#include "vm/little_endian.h"

namespace vantic {
namespace {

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

uint32_t clampSize(int64_t bytes) { return uint32_t(std::clamp<int64_t>(bytes, 0, UINT32_MAX)); }

void putLittleEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  little_endian::append(out, value, size_t(bytes));
}

uint64_t getLittleEndian(const std::vector<uint8_t>& data) { return little_endian::load(data.data(), data.size()); }

}  // namespace

bool ObjectPropertyType::supported(uint16_t type) {
  switch (type) {
    case kInt16: case kUInt16: case kInt32: case kUInt32: case kText: case kFileTime: return true;
    default: return false;
  }
}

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

uint64_t ObjectProperty::asFileTime() const {
  return type() == ObjectPropertyType::kFileTime && wellFormed() ? getLittleEndian(data) : 0;
}

ObjectStore::ObjectStore(const DeviceFiles& files)
    : ObjectStore(files.nativePath(std::u16string_view(u"\\Windows\\objectstore.db"))) {}

ObjectStore::ObjectStore(const std::string& databaseFile)
    : file_(databaseFile), store_(std::make_unique<SqliteStore>(databaseFile, kSchema, kSchemaVersion)) {}

ObjectStore::~ObjectStore() = default;

bool ObjectStore::ready() const { return store_->openCode() == SQLITE_OK; }

uint32_t ObjectStore::allocateId() {
  SqliteStatement next(store_->handle(), "SELECT next_id FROM store_counter WHERE id = 1");
  if (next.step() != SQLITE_ROW) return 0;
  int64_t id = next.columnInt(0);
  if (id < 1 || id > kLastId) return 0;
  SqliteStatement advance(store_->handle(), "UPDATE store_counter SET next_id = ?1 WHERE id = 1");
  advance.bind(1, id + 1);
  return advance.step() == SQLITE_DONE ? uint32_t(id) : 0;
}

uint32_t ObjectStore::createDatabase(std::u16string_view name, uint32_t type) {
  if (!ready() || name.empty() || name.size() > kMaxDatabaseName) return 0;
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(*store_, SqliteTransaction::Kind::Write);
  if (transaction.beginCode() != SQLITE_OK) return 0;
  uint32_t id = allocateId();
  if (!id) return 0;
  SqliteStatement insert(store_->handle(),
                         "INSERT INTO databases(id, name, folded, type) VALUES (?1, ?2, ?3, ?4)");
  insert.bind(1, id);
  insert.bindText(2, name);
  insert.bindText(3, nameCompareKey(name));
  insert.bind(4, int64_t(type));
  if (insert.step() != SQLITE_DONE) return 0;  // also: the name is taken
  return transaction.commit() == SQLITE_OK ? id : 0;
}

bool ObjectStore::deleteDatabase(uint32_t id) {
  if (!ready()) return false;
  std::lock_guard lock(mutex_);
  if (auto it = openCounts_.find(id); it != openCounts_.end() && it->second > 0) return false;
  SqliteTransaction transaction(*store_, SqliteTransaction::Kind::Write);
  if (transaction.beginCode() != SQLITE_OK) return false;
  SqliteStatement remove(store_->handle(), "DELETE FROM databases WHERE id = ?1");
  remove.bind(1, id);
  if (remove.step() != SQLITE_DONE || sqlite3_changes(store_->handle()) == 0) return false;
  return transaction.commit() == SQLITE_OK;
}

bool ObjectStore::databaseExists(uint32_t id) {
  if (!ready()) return false;
  std::lock_guard lock(mutex_);
  SqliteStatement query(store_->handle(), "SELECT 1 FROM databases WHERE id = ?1");
  query.bind(1, id);
  return query.step() == SQLITE_ROW;
}

std::unique_ptr<ObjectDatabase> ObjectStore::open(uint32_t id) {
  if (id == 0 || !databaseExists(id)) return nullptr;
  return std::unique_ptr<ObjectDatabase>(new ObjectDatabase(*this, id));
}

std::unique_ptr<ObjectDatabase> ObjectStore::openByName(std::u16string_view name) {
  if (!ready()) return nullptr;
  uint32_t id = 0;
  {
    std::lock_guard lock(mutex_);
    SqliteStatement query(store_->handle(), "SELECT id FROM databases WHERE folded = ?1");
    query.bindText(1, nameCompareKey(name));
    if (query.step() != SQLITE_ROW) return nullptr;
    id = uint32_t(query.columnInt(0));
  }
  return std::unique_ptr<ObjectDatabase>(new ObjectDatabase(*this, id));
}

bool ObjectStore::databasesOfType(uint32_t type, std::vector<uint32_t>& ids) {
  ids.clear();
  if (!ready()) return false;
  std::lock_guard lock(mutex_);
  SqliteStatement query(store_->handle(),
                        "SELECT id FROM databases WHERE ?1 = 0 OR type = ?1 ORDER BY id");
  query.bind(1, int64_t(type));
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) ids.push_back(uint32_t(query.columnInt(0)));
  return rc == SQLITE_DONE;
}

bool ObjectStore::objectInfo(uint32_t id, ObjectInfo& info) {
  info = ObjectInfo();
  if (!ready() || id == 0) return false;
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(*store_, SqliteTransaction::Kind::Read);
  if (transaction.beginCode() != SQLITE_OK) return false;

  SqliteStatement database(store_->handle(), R"sql(
    SELECT d.name, d.type,
           (SELECT count(*) FROM records r WHERE r.db = d.id),
           (SELECT coalesce(sum(length(p.value)), 0) FROM records r JOIN properties p ON p.record = r.id
             WHERE r.db = d.id)
      FROM databases d WHERE d.id = ?1)sql");
  database.bind(1, id);
  if (database.step() == SQLITE_ROW) {
    info.kind = ObjectKind::kDatabase;
    info.name = database.columnText(0);
    info.nameValid = !info.name.empty();
    info.type = uint32_t(database.columnInt(1));
    info.recordCount = clampSize(database.columnInt(2));
    info.size = clampSize(database.columnInt(3));
    return true;
  }
  SqliteStatement record(store_->handle(), R"sql(
    SELECT r.db, count(p.seq), coalesce(sum(length(p.value)), 0)
      FROM records r LEFT JOIN properties p ON p.record = r.id WHERE r.id = ?1 GROUP BY r.id)sql");
  record.bind(1, id);
  if (record.step() == SQLITE_ROW) {
    info.kind = ObjectKind::kRecord;
    info.database = uint32_t(record.columnInt(0));
    info.propertyCount = clampSize(record.columnInt(1));
    info.size = clampSize(record.columnInt(2));
    return true;
  }
  return false;
}

void ObjectStore::opened(uint32_t id) {
  std::lock_guard lock(mutex_);
  ++openCounts_[id];
}

void ObjectStore::closed(uint32_t id) {
  std::lock_guard lock(mutex_);
  if (--openCounts_[id] <= 0) openCounts_.erase(id);
}

ObjectDatabase::ObjectDatabase(ObjectStore& store, uint32_t id) : store_(store), id_(id) {
  store_.opened(id_);
}

ObjectDatabase::~ObjectDatabase() { store_.closed(id_); }

// Called with the store's lock held.
uint32_t ObjectDatabase::currentRecord() {
  SqliteStatement query(store_.store_->handle(),
                        "SELECT id FROM records WHERE db = ?1 AND id >= ?2 ORDER BY id LIMIT 1");
  query.bind(1, id_);
  query.bind(2, position_);
  return query.step() == SQLITE_ROW ? uint32_t(query.columnInt(0)) : 0;
}

// Called with the store's lock held.
bool ObjectDatabase::ownsRecord(uint32_t record) {
  SqliteStatement query(store_.store_->handle(), "SELECT 1 FROM records WHERE id = ?1 AND db = ?2");
  query.bind(1, record);
  query.bind(2, id_);
  return query.step() == SQLITE_ROW;
}

uint32_t ObjectDatabase::seek(uint32_t how, uint32_t value) {
  std::lock_guard lock(store_.mutex_);
  sqlite3* db = store_.store_->handle();
  SqliteTransaction transaction(*store_.store_, SqliteTransaction::Kind::Read);
  if (transaction.beginCode() != SQLITE_OK) return 0;

  // The record `index` places after the first, in order of creation.
  auto recordAt = [&](int64_t index) -> uint32_t {
    if (index < 0) return 0;
    SqliteStatement query(db, "SELECT id FROM records WHERE db = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    query.bind(1, id_);
    query.bind(2, index);
    return query.step() == SQLITE_ROW ? uint32_t(query.columnInt(0)) : 0;
  };
  // The number of records, or of those before the position; -1 on failure.
  auto count = [&](bool beforePosition) -> int64_t {
    SqliteStatement query(db, beforePosition
                                  ? "SELECT count(*) FROM records WHERE db = ?1 AND id < ?2"
                                  : "SELECT count(*) FROM records WHERE db = ?1");
    query.bind(1, id_);
    if (beforePosition) query.bind(2, position_);
    return query.step() == SQLITE_ROW ? query.columnInt(0) : -1;
  };

  uint32_t found = 0;
  switch (how) {
    case ObjectSeek::kById:
      found = ownsRecord(value) ? value : 0;
      break;
    case ObjectSeek::kFromBeginning:
      found = recordAt(int64_t(value));
      break;
    case ObjectSeek::kFromEnd: {
      int64_t records = count(false);
      found = records < 0 ? 0 : recordAt(records - 1 - int64_t(value));
      break;
    }
    case ObjectSeek::kFromCurrent: {
      // The current record's index: the records before the position.
      int64_t index = count(true);
      found = index < 0 ? 0 : recordAt(index + int64_t(int32_t(value)));
      break;
    }
    default:
      break;  // value seeks: no sort order to search
  }
  if (found) position_ = found;
  return found;
}

uint32_t ObjectDatabase::writeProperties(uint32_t record, std::span<const ObjectProperty> properties) {
  for (const ObjectProperty& p : properties) {
    if (!ObjectPropertyType::supported(p.type()) || !p.wellFormed()) return 0;
  }
  if (!store_.ready()) return 0;
  std::lock_guard lock(store_.mutex_);
  sqlite3* db = store_.store_->handle();
  SqliteTransaction transaction(*store_.store_, SqliteTransaction::Kind::Write);
  if (transaction.beginCode() != SQLITE_OK) return 0;
  if (record == 0) {
    SqliteStatement exists(db, "SELECT 1 FROM databases WHERE id = ?1");
    exists.bind(1, id_);
    if (exists.step() != SQLITE_ROW) return 0;
    if (!(record = store_.allocateId())) return 0;
    SqliteStatement insert(db, "INSERT INTO records(id, db) VALUES (?1, ?2)");
    insert.bind(1, record);
    insert.bind(2, id_);
    if (insert.step() != SQLITE_DONE) return 0;
  } else if (!ownsRecord(record)) {
    return 0;
  }
  // A property written again keeps its place among the record's properties.
  SqliteStatement upsert(db, R"sql(
    INSERT INTO properties(record, property, value) VALUES (?1, ?2, ?3)
    ON CONFLICT(record, property) DO UPDATE SET value = excluded.value)sql");
  for (const ObjectProperty& p : properties) {
    upsert.reset();
    upsert.bind(1, record);
    upsert.bind(2, p.propertyId);
    upsert.bindBlob(3, p.data);
    if (upsert.step() != SQLITE_DONE) return 0;
  }
  return transaction.commit() == SQLITE_OK ? record : 0;
}

uint32_t ObjectDatabase::deleteProperties(uint32_t record, std::span<const uint32_t> propertyIds) {
  if (!store_.ready()) return 0;
  std::lock_guard lock(store_.mutex_);
  SqliteTransaction transaction(*store_.store_, SqliteTransaction::Kind::Write);
  if (transaction.beginCode() != SQLITE_OK || !ownsRecord(record)) return 0;
  SqliteStatement remove(store_.store_->handle(),
                         "DELETE FROM properties WHERE record = ?1 AND property = ?2");
  for (uint32_t propertyId : propertyIds) {
    remove.reset();
    remove.bind(1, record);
    remove.bind(2, propertyId);
    if (remove.step() != SQLITE_DONE) return 0;
  }
  return transaction.commit() == SQLITE_OK ? record : 0;
}

bool ObjectDatabase::deleteRecord(uint32_t record) {
  if (!store_.ready()) return false;
  std::lock_guard lock(store_.mutex_);
  SqliteTransaction transaction(*store_.store_, SqliteTransaction::Kind::Write);
  if (transaction.beginCode() != SQLITE_OK) return false;
  SqliteStatement remove(store_.store_->handle(), "DELETE FROM records WHERE id = ?1 AND db = ?2");
  remove.bind(1, record);
  remove.bind(2, id_);
  if (remove.step() != SQLITE_DONE || sqlite3_changes(store_.store_->handle()) == 0) return false;
  return transaction.commit() == SQLITE_OK;
}

bool ObjectDatabase::readProperties(std::vector<ObjectProperty>& properties) {
  properties.clear();
  if (!store_.ready()) return false;
  std::lock_guard lock(store_.mutex_);
  SqliteTransaction transaction(*store_.store_, SqliteTransaction::Kind::Read);
  if (transaction.beginCode() != SQLITE_OK) return false;
  uint32_t record = currentRecord();
  if (!record) return false;
  SqliteStatement query(store_.store_->handle(),
                        "SELECT property, value FROM properties WHERE record = ?1 ORDER BY seq");
  query.bind(1, record);
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) {
    properties.push_back({uint32_t(query.columnInt(0)), query.columnBlob(1)});
  }
  return rc == SQLITE_DONE;
}

bool ObjectDatabase::readProperty(uint32_t propertyId, ObjectProperty& property) {
  if (!store_.ready()) return false;
  std::lock_guard lock(store_.mutex_);
  SqliteTransaction transaction(*store_.store_, SqliteTransaction::Kind::Read);
  if (transaction.beginCode() != SQLITE_OK) return false;
  uint32_t record = currentRecord();
  if (!record) return false;
  SqliteStatement query(store_.store_->handle(),
                        "SELECT value FROM properties WHERE record = ?1 AND property = ?2");
  query.bind(1, record);
  query.bind(2, propertyId);
  if (query.step() != SQLITE_ROW) return false;
  property.propertyId = propertyId;
  property.data = query.columnBlob(0);
  return true;
}

}  // namespace vantic
