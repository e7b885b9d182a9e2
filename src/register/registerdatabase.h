#pragma once
// The register's one small interface over its two databases: SQLite, in a
// file of the data folder, for one computer; PostgreSQL for an office. The
// register writes the same SQL for both; parameters are written ?1, ?2, …
// and every value crosses as UTF-8 text (or NULL).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace reg {

using Value = std::optional<std::string>;
using Row = std::vector<Value>;

// A failure of the database. `uniqueViolation` is set when a statement broke
// a unique index; the message is the database's own text.
class DatabaseError : public VmError {
 public:
  DatabaseError(const std::string& message, bool uniqueViolation = false)
      : VmError(message), uniqueViolation(uniqueViolation) {}
  bool uniqueViolation;
};

class Database {
 public:
  virtual ~Database() = default;

  virtual std::vector<Row> Query(const std::string& sql, const std::vector<Value>& params = {}) = 0;
  void Execute(const std::string& sql, const std::vector<Value>& params = {}) { Query(sql, params); }

  // A transaction that holds the register's write lock until Commit or
  // Rollback: one writer at a time, readers go on. Waits for the lock.
  virtual void BeginExclusive() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() noexcept = 0;

  virtual bool TableExists(const std::string& name) = 0;
  // The column type of a generated row id.
  virtual std::string RowIdColumn() const = 0;
};

// Opens (and creates) the SQLite file at `path`. Writers wait for each
// other's lock for up to a minute.
std::unique_ptr<Database> OpenSqliteDatabase(const std::string& path);

}  // namespace reg
