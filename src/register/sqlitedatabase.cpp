#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "register/registerdatabase.h"

namespace reg {
namespace {

// A writer holds the lock for a short transaction of a run; many clerks'
// runs queued behind each other stay well within this.
constexpr int kBusyTimeoutMs = 120000;

class SqliteDatabase : public Database {
 public:
  explicit SqliteDatabase(const std::string& path) {
    const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      throw DatabaseError(reason);
    }
    RepairLogModes(path);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    // A write-ahead log makes a commit one flush to disk instead of three;
    // it stays set in the file. Where it cannot be had, the rollback
    // journal serves as before.
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  }
  ~SqliteDatabase() override {
    if (inTransaction_) Rollback();
    sqlite3_close(db_);
  }

  std::vector<Row> Query(const std::string& sql, const std::vector<Value>& params) override {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
      Fail(sqlite3_extended_errcode(db_));
    struct Finalizer {
      sqlite3_stmt* s;
      ~Finalizer() { sqlite3_finalize(s); }
    } finalizer{stmt};
    for (size_t i = 0; i < params.size(); ++i) {
      const int index = static_cast<int>(i + 1);
      if (params[i]) sqlite3_bind_text(stmt, index, params[i]->data(), static_cast<int>(params[i]->size()), SQLITE_TRANSIENT);
      else sqlite3_bind_null(stmt, index);
    }
    std::vector<Row> rows;
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail(rc);
      Row row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
          row.emplace_back();
        } else {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          row.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // IMMEDIATE takes the write lock at once, so two runs never read the same
  // last serial number.
  void BeginExclusive() override {
    Execute("BEGIN IMMEDIATE");
    inTransaction_ = true;
  }
  void Commit() override {
    Execute("COMMIT");
    inTransaction_ = false;
  }
  void Rollback() noexcept override {
    if (!inTransaction_) return;
    inTransaction_ = false;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  bool TableExists(const std::string& name) override {
    return !Query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", {name}).empty();
  }
  std::string RowIdColumn() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }

 private:
  // The write-ahead log's files take the register's mode when they are
  // made. A register once made read-only leaves them so, and then every
  // write fails though the register is writable again: they get its mode
  // back. One that stays read-only is named.
  void RepairLogModes(const std::string& path) {
    struct stat db {};
    if (::stat(path.c_str(), &db) != 0 || ::access(path.c_str(), W_OK) != 0) return;
    for (const char* suffix : {"-wal", "-shm"}) {
      const std::string log = path + suffix;
      if (::access(log.c_str(), F_OK) != 0 || ::access(log.c_str(), W_OK) == 0) continue;
      ::chmod(log.c_str(), db.st_mode & 0666);
      if (::access(log.c_str(), W_OK) != 0) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("文件 " + log + " 是只读的，而发文登记库写入时要用到它。请让它与 " + path + " 一样可写");
      }
    }
  }

  [[noreturn]] void Fail(int rc) {
    const bool unique = rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY;
    throw DatabaseError(sqlite3_errmsg(db_), unique);
  }

  sqlite3* db_ = nullptr;
  bool inTransaction_ = false;
};

}  // namespace

std::unique_ptr<Database> OpenSqliteDatabase(const std::string& path) { return std::make_unique<SqliteDatabase>(path); }

}  // namespace reg
