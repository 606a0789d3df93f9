#pragma once

#include "api_error.hpp"
#include "common/result.hpp"
#include "database.hpp"
#include "schema.hpp"

#include <cstdint>
#include <vector>

namespace tavrin::backend {

struct InsertColumns {
    std::vector<const Column*> columns;  // taken from each object; a missing key is NULL
    bool missing_as_default = false;     // a missing key takes the column's default instead
};

// Checks that the keys of an insert body name columns of the table (the key list of the first
// object, or the explicit column list) and that all objects agree.
Result<InsertColumns, ApiError> insert_columns(const Table& table, const Json& objects,
                                               const std::vector<std::string>* explicit_columns);

// Inserts one object; columns it leaves out get the server's fill (key, UUID, now) or NULL.
// Returns the stored row, one value per table column.
Result<SqlRow, ApiError> insert_row(Database& db, const Table& table, const Json& object,
                                    const InsertColumns& columns, std::int64_t now_micros);

// The stored row as a JSON object with the given columns, in their order.
Json row_to_json(const Table& table, const SqlRow& full_row,
                 const std::vector<const Column*>& columns);

ApiError database_error(const Table& table, const SqlError& error);

}  // namespace tavrin::backend
