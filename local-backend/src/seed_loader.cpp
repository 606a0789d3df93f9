/*
 * Loads a JSON seed of users and table rows into the store in one transaction. load_seed opens the
 * transaction and commits only when load_into succeeds. load_into checks the seed's shape, creates
 * accounts first, then inserts rows through insert_columns and insert_row as a REST insert does,
 * turning every error into a plain message. read_json_file reads a file whole and parses it.
 */
#include "seed_loader.hpp"

#include "accounts.hpp"
#include "row_writer.hpp"
#include "schema.hpp"

#include <fstream>
#include <sstream>

namespace tavrin::backend {

namespace {

Result<SeedSummary, std::string> load_into(Database& db, const Json& seed, std::int64_t now) {
    SeedSummary summary;
    if (!seed.is_object()) {
        return fail("the seed must be a JSON object with \"users\" and \"tables\"");
    }
    // Only "users" and "tables" are allowed, and both may be left out; value() then supplies an
    // empty array or object.
    for (const auto& [key, value] : seed.items()) {
        if (key != "users" && key != "tables") {
            return fail("unknown seed key \"" + key + "\"");
        }
    }
    const Json users = seed.value("users", Json::array());
    if (!users.is_array()) {
        return fail("\"users\" must be an array");
    }
    for (const auto& user : users) {
        if (!user.is_object() || !user.value("email", Json()).is_string() ||
            !user.value("password", Json()).is_string()) {
            return fail("each user needs \"email\" and \"password\" strings");
        }
        // The id is optional but must be a string when present; without it create_account receives
        // no id.
        std::optional<std::string> id;
        if (user.contains("id")) {
            if (!user["id"].is_string()) {
                return fail("a user's \"id\" must be a string");
            }
            id = user["id"].get<std::string>();
        }
        auto account = create_account(db, user["email"].get<std::string>(),
                                      user["password"].get<std::string>(), id, now);
        if (!account) {
            return fail(account.error());
        }
        ++summary.users;
    }
    const Json tables = seed.value("tables", Json::object());
    if (!tables.is_object()) {
        return fail("\"tables\" must be an object of table names to row arrays");
    }
    for (const auto& [name, rows] : tables.items()) {
        const Table* table = find_table(name);
        if (!table) {
            return fail("unknown table \"" + name + "\"");
        }
        if (!rows.is_array()) {
            return fail("the rows of " + name + " must be an array");
        }
        // Each row gets its own column list from its own keys, so rows of one table may differ in
        // their keys; columns a row leaves out take the server fill.
        for (const auto& row : rows) {
            if (!row.is_object()) {
                return fail("each row of " + name + " must be an object");
            }
            auto columns = insert_columns(*table, Json::array({row}), nullptr);
            if (!columns) {
                // Messages are prefixed with the table name so a failing row can be found in the
                // seed.
                return fail(name + ": " + columns.error().message);
            }
            auto inserted = insert_row(db, *table, row, *columns, now);
            if (!inserted) {
                return fail(name + ": " + inserted.error().message);
            }
            ++summary.rows;
        }
    }
    return summary;
}

}  // namespace

Result<SeedSummary, std::string> load_seed(Store& store, const Json& seed,
                                           std::int64_t now_micros) {
    // The whole seed shares one transaction; a failure in load_into returns before the commit.
    return store.with_database([&](Database& db) -> Result<SeedSummary, std::string> {
        Transaction tx(db);
        auto summary = load_into(db, seed, now_micros);
        if (!summary) {
            return summary;
        }
        if (auto committed = tx.commit(); !committed) {
            return fail("cannot store the seed: " + committed.error().message);
        }
        return summary;
    });
}

Result<Json, std::string> read_json_file(const std::string& path) {
    // The file is read whole in binary mode and parsed without exceptions, so bad JSON gives an
    // error message instead of throwing.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    Json value = Json::parse(text.str(), nullptr, false);
    if (value.is_discarded()) {
        return fail(path + " is not valid JSON");
    }
    return value;
}

}  // namespace tavrin::backend
