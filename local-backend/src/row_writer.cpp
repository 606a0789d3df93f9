/*
 * Turns JSON insert bodies into stored rows of a table. insert_columns decides once which columns
 * a body supplies; insert_row then builds a full row for each object, converting the supplied
 * values with value_from_json, filling the others through server_fill, and writes it with
 * build_insert. row_to_json projects the stored row onto the columns a caller wants to show, and
 * database_error maps database failures to API errors for these and other callers.
 */
#include "row_writer.hpp"

#include "column_values.hpp"
#include "jwt.hpp"
#include "sql_builder.hpp"

#include <set>

namespace tavrin::backend {

namespace {

ApiError unknown_body_column(const Table& table, std::string_view column) {
    return bad_request("PGRST204", "Could not find the '" + std::string(column) + "' column of '" +
                                       table.name + "' in the schema cache");
}

Result<SqlValue, ApiError> server_fill(Database& db, const Table& table, const Column& column,
                                       std::int64_t now_micros) {
    // Identity takes the column's current maximum plus one, e.g. 7 gives 8 and an empty table
    // gives 1. Uuid draws a random UUID, Now stores the caller's microseconds, and None gives an
    // empty SqlValue{}.
    switch (column.fill) {
        case ServerFill::Identity: {
            SqlStatement next{"SELECT COALESCE(MAX(" + quote_identifier(column.name) +
                                  "), 0) + 1 FROM " + quote_identifier(table.name),
                              {}};
            auto rows = db.query(next);
            if (!rows) {
                return Failure{database_error(table, rows.error())};
            }
            return rows->at(0).at(0);
        }
        case ServerFill::Uuid:
            return SqlValue(random_uuid());
        case ServerFill::Now:
            return SqlValue(now_micros);
        case ServerFill::None:
            break;
    }
    return SqlValue{};
}

}  // namespace

ApiError database_error(const Table& table, const SqlError& error) {
    // Any unique violation is reported against a constraint named "<table>_pkey", e.g.
    // "notifications_pkey", with status 409; every other failure becomes 500 XX000 carrying the
    // database message.
    if (error.is_unique_violation()) {
        return ApiError{
            409, "23505",
            "duplicate key value violates unique constraint \"" + table.name + "_pkey\"", nullptr,
            nullptr};
    }
    return ApiError{500, "XX000", "database error: " + error.message, nullptr, nullptr};
}

Result<InsertColumns, ApiError> insert_columns(const Table& table, const Json& objects,
                                               const std::vector<std::string>* explicit_columns) {
    InsertColumns result;
    // An explicit list only has its names checked; the objects' keys are not compared with it, and
    // duplicate names are kept.
    if (explicit_columns) {
        for (const auto& name : *explicit_columns) {
            const Column* column = table.find(name);
            if (!column) {
                return Failure{unknown_body_column(table, name)};
            }
            result.columns.push_back(column);
        }
        return result;
    }
    if (objects.empty()) {
        return result;
    }
    // The first object's keys, in its iteration order, give the columns; every object must then
    // have exactly the same key set, so [{"a":1},{"a":2,"b":3}] fails with PGRST102.
    std::set<std::string> first_keys;
    for (const auto& [key, value] : objects.front().items()) {
        const Column* column = table.find(key);
        if (!column) {
            return Failure{unknown_body_column(table, key)};
        }
        result.columns.push_back(column);
        first_keys.insert(key);
    }
    for (const auto& object : objects) {
        std::set<std::string> keys;
        for (const auto& [key, value] : object.items()) {
            keys.insert(key);
        }
        if (keys != first_keys) {
            return Failure{bad_request("PGRST102", "All object keys must match")};
        }
    }
    return result;
}

Result<SqlRow, ApiError> insert_row(Database& db, const Table& table, const Json& object,
                                    const InsertColumns& columns, std::int64_t now_micros) {
    // The row has one slot per table column, in table order, so its index matches table.columns.
    SqlRow row(table.columns.size());
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column& column = table.columns[i];
        bool listed = false;
        // Columns are compared by address, so the listed pointers must point into this table's
        // columns, as Table::find returns.
        for (const Column* c : columns.columns) {
            listed = listed || c == &column;
        }
        const bool present = listed && object.contains(column.name);
        // A listed key present in the object is converted; a listed key absent from it converts
        // from null unless missing_as_default is set. Anything else takes the server fill: with
        // columns {name} and object {}, name is null by default but gets the fill (None gives
        // SqlValue{}) under missing=default, while an unlisted serial id gets the next identity.
        if (present || (listed && !columns.missing_as_default)) {
            auto value = value_from_json(column, present ? object.at(column.name) : Json(nullptr));
            if (!value) {
                return Failure{value.error()};
            }
            row[i] = std::move(*value);
            if (is_null(row[i]) && &column == table.key()) {
                return Failure{bad_request("23502", "null value in column \"" + column.name +
                                                        "\" of relation \"" + table.name +
                                                        "\" violates not-null constraint")};
            }
            continue;
        }
        auto filled = server_fill(db, table, column, now_micros);
        if (!filled) {
            return Failure{filled.error()};
        }
        row[i] = std::move(*filled);
    }
    // The row is returned as written, fills included, so callers can show a generated key or
    // timestamp.
    if (auto r = db.run(build_insert(table, row)); !r) {
        return Failure{database_error(table, r.error())};
    }
    return row;
}

Json row_to_json(const Table& table, const SqlRow& full_row,
                 const std::vector<const Column*>& columns) {
    Json object = Json::object();
    for (const Column* column : columns) {
        // The index comes from pointer arithmetic, so each pointer must point into table.columns.
        const auto index = static_cast<std::size_t>(column - table.columns.data());
        object[column->name] = value_to_json(*column, full_row.at(index));
    }
    return object;
}

}  // namespace tavrin::backend
