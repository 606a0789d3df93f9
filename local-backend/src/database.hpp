#pragma once

#include "common/result.hpp"
#include "sql_builder.hpp"
#include "sql_value.hpp"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin::backend {

// A failed statement: SQLite's extended result code and message.
struct SqlError {
    int code = 0;
    std::string message;
    bool is_unique_violation() const { return code == SQLITE_CONSTRAINT_UNIQUE; }
};

using SqlRow = std::vector<SqlValue>;

// One SQLite connection. Not thread-safe; the store serialises access to it.
class Database {
  public:
    static Result<Database, SqlError> open(const std::string& path);

    Result<void, SqlError> execute_script(const std::string& sql);
    Result<std::vector<SqlRow>, SqlError> query(const SqlStatement& statement);
    Result<void, SqlError> run(const SqlStatement& statement) {
        auto rows = query(statement);
        if (!rows) {
            return Failure{rows.error()};
        }
        return {};
    }

  private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    explicit Database(sqlite3* db) : db_(db) {}
    std::unique_ptr<sqlite3, Closer> db_;
};

// Commits on commit(); rolls back when left without it.
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Result<void, SqlError> commit();

  private:
    Database& db_;
    bool open_ = false;
};

}  // namespace tavrin::backend
