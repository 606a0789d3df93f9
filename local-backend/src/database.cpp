/*
 * Wraps one SQLite connection: open configures it, execute_script runs plain SQL text, and query
 * prepares one statement, binds SqlValue parameters by position and copies every result row into
 * SqlValues. Errors come back as SqlError with the extended result code, which open switches on so
 * that a unique-constraint failure can be told apart from other constraint failures. Transaction
 * brackets work on the same connection with BEGIN IMMEDIATE and rolls back in its destructor
 * unless commit ran first. The connection also gets a pg_like SQL function backed by like_matches.
 */
#include "database.hpp"

#include "like_pattern.hpp"

namespace tavrin::backend {

namespace {

// Lets a prepared statement be finalised on every return path of query, including bind and step
// failures.
struct StatementFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

SqlError last_error(sqlite3* db) {
    return SqlError{sqlite3_extended_errcode(db), sqlite3_errmsg(db)};
}

// Reads the text before the byte count, so the length is that of the UTF-8 conversion just made; a
// NULL text pointer gives an empty view.
std::string_view column_text(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)))
                : std::string_view{};
}

// pg_like(text, pattern): PostgreSQL's case-sensitive LIKE; NULL when either side is NULL.
void pg_like(sqlite3_context* ctx, int, sqlite3_value** args) {
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, like_matches(column_text(args[0]), column_text(args[1])) ? 1 : 0);
}

}  // namespace

Result<Database, SqlError> Database::open(const std::string& path) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before rc is checked because SQLite can hand back a handle even when opening fails,
    // and the wrapper then closes it.
    Database db(raw);
    if (rc != SQLITE_OK) {
        return Failure{SqlError{rc, raw ? sqlite3_errmsg(raw) : "cannot open database"}};
    }
    sqlite3_extended_result_codes(raw, 1);
    // Takes two arguments as UTF-8 text; being deterministic, SQLite may treat equal inputs as
    // giving equal results.
    sqlite3_create_function_v2(raw, "pg_like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               pg_like, nullptr, nullptr, nullptr);
    if (auto r = db.execute_script("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;"); !r) {
        return Failure{r.error()};
    }
    return db;
}

Result<void, SqlError> Database::execute_script(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message from sqlite3_exec is allocated by SQLite, so it is copied into the error
        // before being freed.
        SqlError error{sqlite3_extended_errcode(db_.get()), message ? message : "error"};
        sqlite3_free(message);
        return Failure{error};
    }
    return {};
}

Result<std::vector<SqlRow>, SqlError> Database::query(const SqlStatement& statement) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), statement.sql.c_str(), static_cast<int>(statement.sql.size()),
                           &raw, nullptr) != SQLITE_OK) {
        return Failure{last_error(db_.get())};
    }
    StatementHandle st(raw);
    // SQLite parameters are 1-based, so params[0] binds to the first placeholder.
    for (std::size_t i = 0; i < statement.params.size(); ++i) {
        const int index = static_cast<int>(i + 1);
        const SqlValue& value = statement.params[i];
        int rc = SQLITE_OK;
        if (const auto* n = std::get_if<std::int64_t>(&value)) {
            rc = sqlite3_bind_int64(raw, index, *n);
        } else if (const auto* s = std::get_if<std::string>(&value)) {
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need not outlive the
            // call.
            rc = sqlite3_bind_text64(raw, index, s->data(), s->size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        } else {
            // Any other alternative of SqlValue binds as SQL NULL.
            rc = sqlite3_bind_null(raw, index);
        }
        if (rc != SQLITE_OK) {
            return Failure{last_error(db_.get())};
        }
    }
    std::vector<SqlRow> rows;
    while (true) {
        // Statements without results, such as INSERT, reach SQLITE_DONE at once and yield an empty
        // vector.
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE) {
            return rows;
        }
        if (rc != SQLITE_ROW) {
            return Failure{last_error(db_.get())};
        }
        SqlRow row;
        const int count = sqlite3_column_count(raw);
        for (int c = 0; c < count; ++c) {
            switch (sqlite3_column_type(raw, c)) {
                case SQLITE_NULL:
                    row.emplace_back();
                    break;
                case SQLITE_INTEGER:
                    row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(raw, c)));
                    break;
                // TEXT, REAL and BLOB columns all come back as strings; the byte count is read
                // after the text call so that it matches the converted text.
                default: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
                    row.emplace_back(std::string(
                        text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(raw, c))));
                    break;
                }
            }
        }
        rows.push_back(std::move(row));
    }
}

Transaction::Transaction(Database& db) : db_(db) {
    // IMMEDIATE takes the write lock at the start; if BEGIN fails, open_ stays false and commit
    // reports an error without touching the database.
    open_ = db_.execute_script("BEGIN IMMEDIATE").ok();
}

Transaction::~Transaction() {
    if (open_) {
        (void)db_.execute_script("ROLLBACK");
    }
}

Result<void, SqlError> Transaction::commit() {
    if (!open_) {
        return Failure{SqlError{SQLITE_ERROR, "no open transaction"}};
    }
    // Cleared before COMMIT so the destructor never issues ROLLBACK afterwards, whatever COMMIT
    // returns.
    open_ = false;
    return db_.execute_script("COMMIT");
}

}  // namespace tavrin::backend
