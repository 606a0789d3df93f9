/*
 * Opens the SQLite database and creates the auth tables and one table per schema entry in a single
 * script. It also empties all of them on request, holding the store's lock so no request runs in
 * between.
 */
#include "store.hpp"

#include "schema.hpp"
#include "sql_builder.hpp"

namespace tavrin::backend {

namespace {

const char* const kAuthSchema = R"sql(
CREATE TABLE IF NOT EXISTS auth_users (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    last_sign_in_at INTEGER
);
CREATE TABLE IF NOT EXISTS auth_sessions (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    ended INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS auth_refresh_tokens (
    token_hash TEXT PRIMARY KEY,
    session_id TEXT NOT NULL REFERENCES auth_sessions(id) ON DELETE CASCADE,
    revoked INTEGER NOT NULL DEFAULT 0
);
)sql";

}  // namespace

Result<std::unique_ptr<Store>, std::string> Store::open(const std::string& path) {
    auto db = Database::open(path);
    if (!db) {
        return fail("cannot open database " + path + ": " + db.error().message);
    }
    std::string schema = kAuthSchema;
    // The auth tables come first, then one CREATE TABLE IF NOT EXISTS per schema table, so
    // reopening an existing file leaves its data in place.
    for (const auto& table : all_tables()) {
        schema += build_create_table(table) + ";\n";
    }
    if (auto r = db->execute_script(schema); !r) {
        return fail("cannot create tables: " + r.error().message);
    }
    return std::unique_ptr<Store>(new Store(std::move(*db)));
}

Result<void, std::string> Store::clear() {
    std::lock_guard lock(mutex_);
    std::string sql = "BEGIN;";
    for (const auto& table : all_tables()) {
        sql += "DELETE FROM " + quote_identifier(table.name) + ";";
    }
    // Tokens and sessions go before users so no reference points at a deleted row; emptying
    // sqlite_sequence restarts every AUTOINCREMENT counter, so _row numbering begins again at 1.
    sql += "DELETE FROM auth_refresh_tokens; DELETE FROM auth_sessions; DELETE FROM auth_users;";
    sql += "DELETE FROM sqlite_sequence; COMMIT;";
    if (auto r = db_.execute_script(sql); !r) {
        (void)db_.execute_script("ROLLBACK");
        return fail(r.error().message);
    }
    return {};
}

}  // namespace tavrin::backend
