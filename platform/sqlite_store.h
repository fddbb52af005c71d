// A SQLite database file shared by several processes: the connection, its
// settings for concurrent use, prepared statements with bound values, and
// write transactions.
//
// Every statement is prepared once per use with `?` parameters; no outside
// text is ever pasted into SQL. The file runs in WAL mode with a busy
// time-out, so readers never block writers and writers wait for each other.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store_status.h"

namespace vantic {

// One prepared statement. Bind with 1-based indices, then step.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // SQLITE_OK when the statement was prepared.
  int prepareCode() const { return prepareCode_; }

  // Each returns false when binding failed (then `code()` tells why).
  bool bind(int index, int64_t value);
  bool bindText(int index, std::u16string_view text);
  bool bindBlob(int index, std::span<const uint8_t> bytes);
  bool bindNull(int index);

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step();
  // Makes the statement ready to run again with new bindings.
  void reset();
  // The first failure seen by prepare, bind or step (SQLITE_OK when none).
  int code() const { return code_; }

  int64_t columnInt(int column) const;
  std::u16string columnText(int column) const;
  std::vector<uint8_t> columnBlob(int column) const;
  bool columnIsNull(int column) const;

 private:
  bool track(int rc);

  sqlite3_stmt* stmt_ = nullptr;
  int prepareCode_ = SQLITE_OK;
  int code_ = SQLITE_OK;
};

class SqliteStore {
 public:
  // Opens (creating when missing) the file; `schema` is run in a write
  // transaction when the file's user_version is below `version`, which is
  // then stored. A file written by a newer version is refused.
  SqliteStore(const std::string& path, std::string_view schema, int version);
  ~SqliteStore();
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // SQLITE_OK when the file is open and its schema is in place.
  int openCode() const { return openCode_; }
  const std::string& path() const { return path_; }
  sqlite3* handle() const { return db_; }

  // Write transactions take the write lock at once (BEGIN IMMEDIATE), so a
  // writer waits for another writer instead of failing half way.
  int beginWrite();
  // Read transactions see one consistent snapshot.
  int beginRead();
  int commit();
  void rollback();

  // Runs a statement without parameters; returns the SQLite code.
  int exec(std::string_view sql);

  static constexpr int kBusyTimeoutMs = 5000;

 private:
  int open(std::string_view schema, int version);

  std::string path_;
  sqlite3* db_ = nullptr;
  int openCode_ = SQLITE_OK;
};

// Commits on `commit()`, rolls back when left without it.
class SqliteTransaction {
 public:
  enum class Kind { Read, Write };
  SqliteTransaction(SqliteStore& store, Kind kind);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;

  // The code of BEGIN (SQLITE_OK when the transaction is running).
  int beginCode() const { return beginCode_; }
  int commit();

 private:
  SqliteStore& store_;
  int beginCode_;
  bool open_;
};

// The one way the stores run an operation: `body` runs inside a transaction
// of `kind` and returns a StoreStatus; the transaction commits when the body
// succeeds and rolls back otherwise, so a failed operation leaves nothing
// half written. The result is the first failure: of BEGIN, of the body or of
// COMMIT.
template <class Body>
int32_t inTransaction(SqliteStore& store, SqliteTransaction::Kind kind, Body&& body) {
  SqliteTransaction transaction(store, kind);
  if (transaction.beginCode() != SQLITE_OK) return storeStatusOf(transaction.beginCode());
  if (int32_t status = body(); status != StoreStatus::kSuccess) return status;
  return storeStatusOf(transaction.commit());
}

// The status of a statement's step: success for SQLITE_DONE (and
// SQLITE_ROW), else the failure.
inline int32_t stepStatus(SqliteStatement& statement) { return storeStatusOf(statement.step()); }

}  // namespace vantic
