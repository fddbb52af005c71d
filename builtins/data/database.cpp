/*
 * Implements the database built-ins over the device object store. Each handler reaches the
 * per-machine DatabaseState through stateOf, which joins its handle tables to the Machine's handle
 * numbers on first use and makes sure the tables belong to the store now in use. dbOpen puts one
 * database behind openHandle, and every record and property handler reaches it through
 * openDatabase, failing when none is open. dbCreate, dbOpen and dbEnum update currentDatabase,
 * which the info queries use when given id 0. The handlers leave as a name-to-handler list.
 */
#include <memory>
#include <optional>
#include <vector>

#include "builtins/data/database_builtins.h"
#include "platform/device_files.h"
#include "platform/object_store.h"
#include "vm/handle_table.h"
#include "vm/machine.h"

namespace vantic {
namespace {

namespace T = ObjectPropertyType;

constexpr int32_t kInvalidHandle = -1;
// Shown through the host by dbWriteProp when the type code is none of the integer, text or
// file-time types.
constexpr std::u16string_view kUnsupportedTypeText = u"Unsupport Database Value Type";
constexpr std::u16string_view kUnsupportedTypeCaption = u"Database Error";

// A snapshot of the ids of one database type, taken when db_enum starts; next is the index of the
// next id to check.
struct Enumeration {
  std::vector<uint32_t> ids;
  size_t next = 0;
};

// The applet's database state: the open handle, the current database and
// the running enumeration, with the objects behind the handles. The tables
// draw their numbers from the Machine's, so a closed handle stays invalid.
struct DatabaseState {
  // Handle into databases; the one database all record and property operations use.
  int32_t openHandle = 0;
  // Id of the database last created, opened or enumerated; used when an info query passes 0.
  int32_t currentDatabase = 0;
  int32_t enumerationHandle = 0;
  // Set once the handle tables draw from the Machine's numbers, so stateOf joins them only once.
  bool joined = false;

  // Declared before the handles so that they go first.
  std::optional<DeviceFiles> defaultFiles;
  // Root of the DeviceFiles that ownStore was built on; a different root rebuilds the store.
  std::string ownRoot;
  std::unique_ptr<ObjectStore> ownStore;
  // Store the handle tables point into, compared on every call to notice a change of store.
  ObjectStore* active = nullptr;

  HandleTable<std::unique_ptr<ObjectDatabase>> databases;
  HandleTable<Enumeration> enumerations;
};

// The store the machine uses: one the host lends, else the one in the
// device root of the lent DeviceFiles (or of the default root). Handles into
// another store are dropped when the store changes.
ObjectStore& storeOf(Machine& m, DatabaseState& state) {
  // A store the host lends wins over building one.
  ObjectStore* store = m.service<ObjectStore>();
  if (!store) {
    const DeviceFiles* files = m.service<DeviceFiles>();
    if (!files) {
      // The default DeviceFiles is built on first need and kept for later calls.
      if (!state.defaultFiles) state.defaultFiles.emplace();
      files = &*state.defaultFiles;
    }
    if (!state.ownStore || state.ownRoot != files->root()) {
      // The tables are cleared before ownStore is replaced, so their database objects go while the
      // store they came from still exists.
      state.databases.clear();
      state.enumerations.clear();
      state.active = nullptr;
      state.ownStore = std::make_unique<ObjectStore>(*files);
      state.ownRoot = files->root();
    }
    store = state.ownStore.get();
  }
  // A different store (another lent one, or a rebuilt own one) makes every handle stale: drop
  // them.
  if (store != state.active) {
    state.databases.clear();
    state.enumerations.clear();
    state.active = store;
  }
  return *store;
}

DatabaseState& stateOf(Machine& m) {
  DatabaseState& state = m.state<DatabaseState>();
  if (!state.joined) {
    state.databases.drawNumbersFrom(handleNumbers(m));
    state.enumerations.drawNumbersFrom(handleNumbers(m));
    state.joined = true;
  }
  // Called for its side effect, so openDatabase never finds a handle into a previous store.
  storeOf(m, state);
  return state;
}

// The open database, or null when the open handle names none.
ObjectDatabase* openDatabase(Machine& m) {
  DatabaseState& state = stateOf(m);
  std::unique_ptr<ObjectDatabase>* db = state.databases.find(state.openHandle);
  return db ? db->get() : nullptr;
}

// A property's value as the applet sees it.
void setFromProperty(Value& result, const ObjectProperty& p) {
  switch (p.type()) {
    case T::kInt16:
    case T::kUInt16:
    case T::kInt32:
    case T::kUInt32: result.setInt(p.asInt()); break;
    case T::kText: result.setString(p.asText()); break;
    // The file time's 64 bits travel as the raw bits of a float value, the form dbWriteProp takes
    // them back in.
    case T::kFileTime: result.setRawFloatBits(p.asFileTime()); break;
    // Other property types reach the applet as int 0.
    default: result.setInt(0); break;
  }
}

uint32_t databaseArgument(Machine& m, const Value& id) {
  // 0 means the current database: after db_open(7, ...) succeeds, db_size(0) asks about 7.
  uint32_t given = uint32_t(id.asInt());
  return given ? given : uint32_t(stateOf(m).currentDatabase);
}

// Object information of a database; false when `id` names none.
bool databaseInfo(Machine& m, const Value& id, ObjectInfo& info) {
  DatabaseState& state = stateOf(m);
  // Both must hold: the object exists and it is a database.
  return storeOf(m, state).objectInfo(databaseArgument(m, id), info) && info.kind == ObjectKind::kDatabase;
}

void dbCreate(Machine& m, Value& result, int, Value* args) {
  DatabaseState& state = stateOf(m);
  // The name is cut to kMaxDatabaseName characters before creating.
  std::u16string_view name = args[0].textView().substr(0, kMaxDatabaseName);
  uint32_t id = storeOf(m, state).createDatabase(name, uint32_t(args[1].asInt()));
  state.currentDatabase = int32_t(id);
  result.setInt(state.currentDatabase);
}

void dbOpen(Machine& m, Value& result, int, Value* args) {
  DatabaseState& state = stateOf(m);
  ObjectStore& store = storeOf(m, state);
  // A nonzero id opens by id; 0 opens by the name in args[1].
  state.currentDatabase = args[0].asInt();
  // The database opened before is superseded: release it.
  state.databases.close(state.openHandle);
  std::unique_ptr<ObjectDatabase> db = state.currentDatabase != 0
                                           ? store.open(uint32_t(state.currentDatabase))
                                           : store.openByName(args[1].textView());
  // On failure currentDatabase keeps the id that was passed.
  if (!db) {
    state.openHandle = kInvalidHandle;
    result.setInt(0);
    return;
  }
  // The id reported by the opened database replaces the one passed, so opening by name sets it
  // too.
  state.currentDatabase = int32_t(db->id());
  state.openHandle = state.databases.add(std::move(db));
  // When the table gives no number, the result is 0 although currentDatabase already names the
  // database.
  if (state.openHandle == HandleNumbers::kNone) {
    result.setInt(0);
    return;
  }
  result.setInt(state.currentDatabase);
}

// The open handle stays as it is, so record operations after it fail.
void dbClose(Machine& m, Value& result, int, Value*) {
  DatabaseState& state = stateOf(m);
  result.setInt(state.databases.close(state.openHandle) ? 1 : 0);
}

void dbDelete(Machine& m, Value& result, int, Value* args) {
  DatabaseState& state = stateOf(m);
  // The id is used as given: 0 does not mean the current database here.
  result.setInt(storeOf(m, state).deleteDatabase(uint32_t(args[0].asInt())) ? 1 : 0);
}

void dbSeek(Machine& m, Value& result, int, Value* args) {
  ObjectDatabase* db = openDatabase(m);
  // args[0] is passed as the seek kind and args[1] as its value; 0 when no database is open.
  result.setInt(db ? int32_t(db->seek(uint32_t(args[0].asInt()), uint32_t(args[1].asInt()))) : 0);
}

void dbCurrentRecord(Machine& m, Value& result, int, Value*) {
  ObjectDatabase* db = openDatabase(m);
  // Seeking 0 from the current position reports the current record without moving.
  result.setInt(db ? int32_t(db->seek(ObjectSeek::kFromCurrent, 0)) : 0);
}

void dbWriteProp(Machine& m, Value& result, int, Value* args) {
  // Argument order: record, property type, property id, value.
  uint16_t type = uint16_t(args[1].asInt());
  uint16_t id = uint16_t(args[2].asInt());
  const Value& value = args[3];
  ObjectProperty property;
  switch (type) {
    case T::kInt16:
    case T::kUInt16:
    case T::kInt32:
    case T::kUInt32: property = ObjectProperty::ofInt(id, type, value.asInt()); break;
    case T::kText: property = ObjectProperty::ofText(id, value.textView()); break;
    case T::kFileTime: property = ObjectProperty::ofFileTime(id, value.rawBits()); break;
    default:
      // Nothing is written: there is no value the applet supplied for it.
      if (m.host()) m.host()->showMessage(kUnsupportedTypeText, kUnsupportedTypeCaption);
      result.setInt(0);
      return;
  }
  ObjectDatabase* db = openDatabase(m);
  // Writes the single property into the record args[0] names.
  result.setInt(db ? int32_t(db->writeProperties(uint32_t(args[0].asInt()), std::span(&property, 1))) : 0);
}

// A property the record lacks, or a failed read, gives int 0, never a value
// an earlier row left.
void dbReadProp(Machine& m, Value& result, int, Value* args) {
  result.setInt(0);
  ObjectDatabase* db = openDatabase(m);
  if (!db) return;
  uint16_t type = uint16_t(args[0].asInt());
  uint16_t id = uint16_t(args[1].asInt());
  ObjectProperty property;
  // A read that yields a property with another id than asked for counts as missing.
  if (!db->readProperty(ObjectProperty::makeId(id, type), property) || property.id() != id) return;
  setFromProperty(result, property);
}

void dbDeleteProp(Machine& m, Value& result, int, Value* args) {
  ObjectDatabase* db = openDatabase(m);
  // Same id-then-type order as the read builds, taken from args[2] and args[1].
  uint32_t propertyId = ObjectProperty::makeId(uint16_t(args[2].asInt()), uint16_t(args[1].asInt()));
  result.setInt(db ? int32_t(db->deleteProperties(uint32_t(args[0].asInt()), std::span(&propertyId, 1))) : 0);
}

void dbDeleteRecord(Machine& m, Value& result, int, Value* args) {
  ObjectDatabase* db = openDatabase(m);
  result.setInt(db && db->deleteRecord(uint32_t(args[0].asInt())) ? 1 : 0);
}

void dbEnum(Machine& m, Value& result, int, Value* args) {
  DatabaseState& state = stateOf(m);
  ObjectStore& store = storeOf(m, state);
  int32_t mode = args[0].asInt();
  // Mode 1 starts an enumeration, mode 0 steps it; any other mode only reports currentDatabase.
  if (mode == 1) {
    // A new enumeration supersedes the running one.
    state.enumerations.close(state.enumerationHandle);
    Enumeration enumeration;
    // No list for the type gives -1 and leaves no enumeration.
    if (!store.databasesOfType(uint32_t(args[1].asInt()), enumeration.ids)) {
      state.enumerationHandle = kInvalidHandle;
      result.setInt(-1);
      return;
    }
    state.enumerationHandle = state.enumerations.add(std::move(enumeration));
    // 1 when started, -1 when the table gives no handle number.
    result.setInt(state.enumerationHandle != HandleNumbers::kNone ? 1 : -1);
    return;
  }
  if (mode == 0) {
    uint32_t next = 0;
    if (Enumeration* found = state.enumerations.find(state.enumerationHandle)) {
      Enumeration& e = *found;
      // Databases deleted since the enumeration began are skipped.
      while (e.next < e.ids.size() && !next) {
        uint32_t id = e.ids[e.next++];
        if (store.databaseExists(id)) next = id;
      }
    }
    // 0 when the enumeration is exhausted or none runs, and then 0 is also the current database.
    state.currentDatabase = int32_t(next);
  }
  result.setInt(state.currentDatabase);
}

void dbName(Machine& m, Value& result, int, Value* args) {
  ObjectInfo info;
  // A name the store marks invalid gives an empty string.
  if (databaseInfo(m, args[0], info) && info.nameValid) {
    result.setString(info.name);
  } else {
    result.setString(std::u16string_view());
  }
}

void dbSize(Machine& m, Value& result, int, Value* args) {
  ObjectInfo info;
  result.setInt(databaseInfo(m, args[0], info) ? int32_t(info.size) : 0);
}

void dbRecordCount(Machine& m, Value& result, int, Value* args) {
  ObjectInfo info;
  result.setInt(databaseInfo(m, args[0], info) ? int32_t(info.recordCount) : 0);
}

// The properties of the record at the position, read anew on every call.
bool readAll(Machine& m, std::vector<ObjectProperty>& properties) {
  ObjectDatabase* db = openDatabase(m);
  return db && db->readProperties(properties);
}

bool inRange(int32_t k, const std::vector<ObjectProperty>& properties) {
  // Negative positions fail as well as those past the end.
  return k >= 0 && size_t(k) < properties.size();
}

void dbPropType(Machine& m, Value& result, int, Value* args) {
  std::vector<ObjectProperty> properties;
  int32_t k = args[0].asInt();
  // The type of the k-th property in read order, 0 when out of range or no database is open.
  result.setInt(readAll(m, properties) && inRange(k, properties) ? properties[size_t(k)].type() : 0);
}

void dbPropCount(Machine& m, Value& result, int, Value*) {
  std::vector<ObjectProperty> properties;
  // -1 tells no open database or a failed read apart from a record with no properties.
  result.setInt(readAll(m, properties) ? int32_t(properties.size()) : -1);
}

void dbPropValue(Machine& m, Value& result, int, Value* args) {
  std::vector<ObjectProperty> properties;
  int32_t k = args[0].asInt();
  if (readAll(m, properties) && inRange(k, properties)) {
    setFromProperty(result, properties[size_t(k)]);
  } else {
    result.setInt(0);
  }
}

// Each name must match a catalog row for its handler to be bound.
constexpr BuiltinBinding kBindings[] = {
    {"db_create", dbCreate},
    {"db_open", dbOpen},
    {"db_close", dbClose},
    {"db_delete", dbDelete},
    {"db_seek", dbSeek},
    {"db_current_record", dbCurrentRecord},
    {"db_write_prop", dbWriteProp},
    {"db_read_prop", dbReadProp},
    {"db_delete_prop", dbDeleteProp},
    {"db_delete_record", dbDeleteRecord},
    {"db_enum", dbEnum},
    {"db_name", dbName},
    {"db_size", dbSize},
    {"db_record_count", dbRecordCount},
    {"db_prop_type", dbPropType},
    {"db_prop_count", dbPropCount},
    {"db_prop_value", dbPropValue},
};

}  // namespace

std::span<const BuiltinBinding> databaseBuiltins() { return kBindings; }

}  // namespace vantic
