#pragma once

#include "api_error.hpp"
#include "common/result.hpp"
#include "rest_query.hpp"
#include "schema.hpp"
#include "sql_value.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavrin::backend {

// Each table also has a hidden column "_row" (INTEGER PRIMARY KEY AUTOINCREMENT) that keeps
// insertion order; rows are read in that order when no order is asked for.
inline constexpr const char* kRowColumn = "_row";

struct SqlStatement {
    std::string sql;
    std::vector<SqlValue> params;
};

struct SelectPlan {
    SqlStatement statement;
    std::vector<const Column*> columns;  // the columns of each result row, in output order
};

using ColumnValues = std::vector<std::pair<const Column*, SqlValue>>;

// Table and column names are checked against the schema and written from it; every value
// from the request becomes a bound parameter.
std::string quote_identifier(std::string_view name);

Result<std::vector<const Column*>, ApiError> resolve_select(const Table& table,
                                                            const std::vector<std::string>& select);

Result<SelectPlan, ApiError> build_select(const Table& table, const RestQuery& query);

// UPDATE ... SET ... WHERE <filters> RETURNING _row.
Result<SqlStatement, ApiError> build_update(const Table& table, const ColumnValues& assignments,
                                            const std::vector<Filter>& filters);

// INSERT of one complete row: one value per table column, in table order.
SqlStatement build_insert(const Table& table, const std::vector<SqlValue>& row);

// The given columns of the rows with these hidden row numbers, in row order.
SqlStatement build_select_rows(const Table& table, const std::vector<const Column*>& columns,
                               const std::vector<std::int64_t>& rows);

// CREATE TABLE statement of one table.
std::string build_create_table(const Table& table);

}  // namespace tavrin::backend
