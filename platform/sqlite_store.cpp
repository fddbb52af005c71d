/*
 * Maps SQLite result codes to store statuses and wraps the SQLite C API. SqliteStatement remembers
 * the first failure of prepare, bind or step, and a later step returns that failure without
 * running. SqliteStore opens the connection with WAL, full sync and foreign keys, then brings the
 * schema up to `version` inside a write transaction. SqliteTransaction begins in its constructor,
 * and the destructor rolls back unless commit() ran, which is what inTransaction relies on.
 */
#include "platform/sqlite_store.h"

namespace vantic {

int32_t storeStatusOf(int sqliteCode) {
  namespace St = StoreStatus;
  // Only the low byte is switched on, so an extended code such as 517 (517 & 0xFF = 5,
  // SQLITE_BUSY) still maps to kBusy.
  switch (sqliteCode & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return St::kSuccess;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return St::kBusy;
    case SQLITE_NOMEM: return St::kOutOfMemory;
    case SQLITE_FULL: return St::kDiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return St::kBadDatabase;
    case SQLITE_TOOBIG: return St::kInvalidParameter;
    default: return St::kIoFailed;
  }
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
  if (!db) {
    // Without a connection nothing is prepared; step then returns SQLITE_MISUSE, which maps to
    // kIoFailed.
    prepareCode_ = code_ = SQLITE_MISUSE;
    return;
  }
  prepareCode_ = sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &stmt_, nullptr);
  code_ = prepareCode_;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

bool SqliteStatement::track(int rc) {
  // Only the first failure is kept; later failures leave `code_` as it is until reset().
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE && code_ == SQLITE_OK) code_ = rc;
  return rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool SqliteStatement::bind(int index, int64_t value) {
  if (!stmt_) return false;
  return track(sqlite3_bind_int64(stmt_, index, value));
}

bool SqliteStatement::bindText(int index, std::u16string_view text) {
  if (!stmt_) return false;
  // An empty view may carry a null pointer; SQLite would bind NULL for it.
  static const char16_t kEmpty[1] = {0};
  const char16_t* data = text.empty() ? kEmpty : text.data();
  return track(sqlite3_bind_text16(stmt_, index, data, int(text.size() * sizeof(char16_t)),
                                   SQLITE_TRANSIENT));
}

bool SqliteStatement::bindBlob(int index, std::span<const uint8_t> bytes) {
  if (!stmt_) return false;
  // A zero-length blob, never NULL, for empty data.
  if (bytes.empty()) return track(sqlite3_bind_zeroblob(stmt_, index, 0));
  return track(sqlite3_bind_blob(stmt_, index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT));
}

bool SqliteStatement::bindNull(int index) {
  if (!stmt_) return false;
  return track(sqlite3_bind_null(stmt_, index));
}

int SqliteStatement::step() {
  if (!stmt_) return code_;
  // After a failed bind the statement never runs with a value missing; the bind's failure is
  // returned instead.
  if (code_ != SQLITE_OK) return code_;
  int rc = sqlite3_step(stmt_);
  track(rc);
  return rc;
}

void SqliteStatement::reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  // Besides clearing the recorded failure, reset sets every parameter back to NULL, so each run
  // must bind all its values again.
  sqlite3_clear_bindings(stmt_);
  code_ = SQLITE_OK;
}

int64_t SqliteStatement::columnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

std::u16string SqliteStatement::columnText(int column) const {
  auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt_, column));
  // The byte count is asked after the text, because the conversion to UTF-16 can change it. A NULL
  // column gives an empty string.
  int bytes = sqlite3_column_bytes16(stmt_, column);
  if (!text) return {};
  return std::u16string(text, size_t(bytes) / sizeof(char16_t));
}

std::vector<uint8_t> SqliteStatement::columnBlob(int column) const {
  auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
  int bytes = sqlite3_column_bytes(stmt_, column);
  // A NULL column and a zero-length blob both come back as an empty vector.
  if (!data || bytes <= 0) return {};
  return std::vector<uint8_t>(data, data + bytes);
}

bool SqliteStatement::columnIsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

SqliteStore::SqliteStore(const std::string& path, std::string_view schema, int version)
    : path_(path) {
  openCode_ = open(schema, version);
  // On any failure the connection is closed, so handle() is null and openCode_ holds the reason.
  if (openCode_ != SQLITE_OK && db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

SqliteStore::~SqliteStore() {
  if (db_) sqlite3_close_v2(db_);
}

int SqliteStore::open(std::string_view schema, int version) {
  // FULLMUTEX serializes calls on the connection, so several threads may share it.
  int rc = sqlite3_open_v2(path_.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) return rc;
  // With extended codes off, callers compare against the primary codes only.
  sqlite3_extended_result_codes(db_, 0);
  if ((rc = sqlite3_busy_timeout(db_, kBusyTimeoutMs)) != SQLITE_OK) return rc;
  // Switching to WAL needs a moment of exclusive access; the busy handler
  // covers most of it, a few retries cover the rest.
  for (int attempt = 0;; ++attempt) {
    rc = exec("PRAGMA journal_mode=WAL");
    // That is at most 21 attempts, with 50 ms sleeps on top of the busy time-out.
    if (rc != SQLITE_BUSY || attempt == 20) break;
    sqlite3_sleep(50);
  }
  if (rc != SQLITE_OK) return rc;
  // FULL makes every commit durable, not only consistent.
  if ((rc = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return rc;
  if ((rc = exec("PRAGMA foreign_keys=ON")) != SQLITE_OK) return rc;

  // Every early return below leaves the transaction uncommitted, so its destructor rolls the
  // upgrade back.
  SqliteTransaction transaction(*this, SqliteTransaction::Kind::Write);
  if (transaction.beginCode() != SQLITE_OK) return transaction.beginCode();
  SqliteStatement query(db_, "PRAGMA user_version");
  // A missing row with no recorded failure still counts as an error: SQLITE_ERROR.
  if (query.step() != SQLITE_ROW) return query.code() != SQLITE_OK ? query.code() : SQLITE_ERROR;
  int64_t stored = query.columnInt(0);
  if (stored > version) return SQLITE_NOTADB;  // written by a newer program
  if (stored < version) {
    std::string script(schema);
    // sqlite3_exec runs every statement of the schema text; exec() prepares only the first.
    if ((rc = sqlite3_exec(db_, script.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) return rc;
    // The version is a number of ours, not outside text.
    std::string setVersion = "PRAGMA user_version=" + std::to_string(version);
    if ((rc = exec(setVersion)) != SQLITE_OK) return rc;
  }
  return transaction.commit();
}

int SqliteStore::exec(std::string_view sql) {
  SqliteStatement statement(db_, sql);
  int rc;
  while ((rc = statement.step()) == SQLITE_ROW) {
  }
  // SQLITE_DONE becomes SQLITE_OK, so callers of exec test against SQLITE_OK alone.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqliteStore::beginWrite() { return exec("BEGIN IMMEDIATE"); }
int SqliteStore::beginRead() { return exec("BEGIN DEFERRED"); }
int SqliteStore::commit() { return exec("COMMIT"); }
void SqliteStore::rollback() {
  // A ROLLBACK is sent only while a transaction is open (autocommit off); otherwise SQLite would
  // report that no transaction is active.
  if (db_ && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
}

SqliteTransaction::SqliteTransaction(SqliteStore& store, Kind kind)
    : store_(store),
      beginCode_(kind == Kind::Write ? store.beginWrite() : store.beginRead()),
      open_(beginCode_ == SQLITE_OK) {}

SqliteTransaction::~SqliteTransaction() {
  if (open_) store_.rollback();
}

int SqliteTransaction::commit() {
  // A transaction that failed to begin reports that failure; a second commit gets SQLITE_MISUSE.
  if (!open_) return beginCode_ != SQLITE_OK ? beginCode_ : SQLITE_MISUSE;
  int rc = store_.commit();
  if (rc != SQLITE_OK) {
    // After a failed COMMIT the transaction is rolled back here, and open_ is cleared so the
    // destructor does not roll back again.
    store_.rollback();
  }
  open_ = false;
  return rc;
}

}  // namespace vantic
