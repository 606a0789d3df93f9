/*
 * Turns schema tables and parsed REST queries into SQLite statement text plus a parallel list of
 * bound parameters. Each table and column name is looked up in the Table and written through
 * quote_identifier, while request values go through value_from_text into params in the same order
 * as their ? marks, so text and params must grow together. Lookup or type failures return an
 * ApiError carrying a PostgreSQL error code instead of a statement; build_select and build_update
 * share append_where for their filters.
 */
#include "sql_builder.hpp"

#include "column_values.hpp"

namespace tavrin::backend {

namespace {

ApiError unknown_column(const Table& table, std::string_view column) {
    return bad_request("42703",
                       "column " + table.name + "." + std::string(column) + " does not exist");
}

ApiError no_operator(const Column& column, std::string_view op) {
    return bad_request("42883", std::string("operator does not exist: ") + type_name(column.type) +
                                    " " + std::string(op) + " unknown");
}

// Only '*' is rewritten, to '%'; every other character, including '%' and '_', passes through
// unchanged. Example: "[broadcast:*" becomes "[broadcast:%".
std::string like_to_sql_pattern(std::string pattern) {
    for (char& c : pattern) {
        if (c == '*') {
            c = '%';
        }
    }
    return pattern;
}

// Joins the filters with AND after a single WHERE, and writes nothing when there are none. It
// stops at the first unknown column, unsupported operator or value that does not convert; out may
// then already hold part of the clause, so the callers return the failure and drop the statement.
Result<void, ApiError> append_where(const Table& table, const std::vector<Filter>& filters,
                                    SqlStatement& out) {
    bool first = true;
    for (const auto& filter : filters) {
        const Column* column = table.find(filter.column);
        if (!column) {
            return Failure{unknown_column(table, filter.column)};
        }
        out.sql += first ? " WHERE " : " AND ";
        first = false;
        const std::string name = quote_identifier(column->name);
        // LIKE is accepted only on Text columns and takes the first value as its pattern; it is
        // checked before the Json rule below.
        if (filter.op == FilterOp::Like) {
            if (column->type != ColumnType::Text) {
                return Failure{no_operator(*column, "~~")};
            }
            out.sql += "pg_like(" + name + ", ?)";
            out.params.emplace_back(like_to_sql_pattern(filter.values.front()));
            continue;
        }
        if (column->type == ColumnType::Json) {
            return Failure{no_operator(*column, "=")};
        }
        if (filter.op == FilterOp::In) {
            // An empty in.() list writes the constant 0, a false condition, so the filter matches
            // no rows instead of producing IN ().
            if (filter.values.empty()) {
                out.sql += "0";
                continue;
            }
            out.sql += name + " IN (";
            for (std::size_t i = 0; i < filter.values.size(); ++i) {
                auto value = value_from_text(*column, filter.values[i]);
                if (!value) {
                    return Failure{value.error()};
                }
                out.sql += i ? ", ?" : "?";
                out.params.push_back(std::move(*value));
            }
            out.sql += ")";
            continue;
        }
        auto value = value_from_text(*column, filter.values.front());
        if (!value) {
            return Failure{value.error()};
        }
        // The operator's enum value picks the symbol, so this relies on Eq, Lt, Lte, Gt and Gte
        // having the values 0 to 4 in this order; In and Like never reach this point.
        static constexpr const char* kSymbols[] = {" = ?", " < ?", " <= ?", " > ?", " >= ?"};
        out.sql += name + kSymbols[static_cast<int>(filter.op)];
        out.params.push_back(std::move(*value));
    }
    return {};
}

}  // namespace

// Wraps the name in double quotes and doubles any embedded quote, so a"b becomes "a""b".
std::string quote_identifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

// An empty select means every column; each "*" expands to all columns in table order and may
// repeat or mix with named columns, which keep their request order.
Result<std::vector<const Column*>, ApiError> resolve_select(
    const Table& table, const std::vector<std::string>& select) {
    std::vector<const Column*> columns;
    if (select.empty()) {
        for (const auto& c : table.columns) {
            columns.push_back(&c);
        }
        return columns;
    }
    for (const auto& item : select) {
        if (item == "*") {
            for (const auto& c : table.columns) {
                columns.push_back(&c);
            }
            continue;
        }
        const Column* column = table.find(item);
        if (!column) {
            return Failure{unknown_column(table, item)};
        }
        columns.push_back(column);
    }
    return columns;
}

Result<SelectPlan, ApiError> build_select(const Table& table, const RestQuery& query) {
    auto columns = resolve_select(table, query.select);
    if (!columns) {
        return Failure{columns.error()};
    }
    SelectPlan plan;
    plan.columns = std::move(*columns);
    SqlStatement& st = plan.statement;
    st.sql = "SELECT ";
    for (std::size_t i = 0; i < plan.columns.size(); ++i) {
        st.sql += (i ? ", " : "") + quote_identifier(plan.columns[i]->name);
    }
    // The list is empty only when the table has no columns; NULL keeps the statement valid.
    if (plan.columns.empty()) {
        st.sql += "NULL";
    }
    st.sql += " FROM " + quote_identifier(table.name);
    if (auto where = append_where(table, query.filters, st); !where) {
        return Failure{where.error()};
    }
    st.sql += " ORDER BY ";
    for (const auto& term : query.order) {
        const Column* column = table.find(term.column);
        if (!column) {
            return Failure{unknown_column(table, term.column)};
        }
        if (column->type == ColumnType::Json) {
            return Failure{no_operator(*column, "<")};
        }
        // PostgreSQL puts nulls last when ascending and first when descending.
        const bool nulls_first = term.nulls_first.value_or(term.descending);
        const std::string name = quote_identifier(column->name);
        // Each term sorts on IS NULL first: SQLite gives 1 for a null, so DESC puts nulls first
        // and ASC puts them last, and the value itself is the next key.
        st.sql += name + (nulls_first ? " IS NULL DESC, " : " IS NULL ASC, ") + name +
                  (term.descending ? " DESC, " : " ASC, ");
    }
    // The hidden row number ends every ORDER BY, so ties, and requests with no order terms, come
    // back in insertion order.
    st.sql += quote_identifier(kRowColumn) + " ASC";
    // SQLite needs a LIMIT before an OFFSET; a limit of -1 means no limit when only an offset is
    // given, and the offset defaults to 0.
    if (query.limit || query.offset) {
        st.sql += " LIMIT ? OFFSET ?";
        st.params.emplace_back(query.limit.value_or(-1));
        st.params.emplace_back(query.offset.value_or(0));
    }
    return plan;
}

Result<SqlStatement, ApiError> build_update(const Table& table, const ColumnValues& assignments,
                                            const std::vector<Filter>& filters) {
    SqlStatement st;
    // Assignment values are bound before the filter values, matching the order of the ? marks;
    // RETURNING _row gives the numbers of the changed rows, the form build_select_rows takes.
    st.sql = "UPDATE " + quote_identifier(table.name) + " SET ";
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        st.sql += (i ? ", " : "") + quote_identifier(assignments[i].first->name) + " = ?";
        st.params.push_back(assignments[i].second);
    }
    if (auto where = append_where(table, filters, st); !where) {
        return Failure{where.error()};
    }
    st.sql += " RETURNING " + quote_identifier(kRowColumn);
    return st;
}

SqlStatement build_insert(const Table& table, const std::vector<SqlValue>& row) {
    SqlStatement st;
    st.sql = "INSERT INTO " + quote_identifier(table.name) + " (";
    std::string marks;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        st.sql += (i ? ", " : "") + quote_identifier(table.columns[i].name);
        marks += i ? ", ?" : "?";
    }
    st.sql += ") VALUES (" + marks + ")";
    // row is bound as given, so it must hold exactly one value per table column in table order;
    // _row is left for SQLite to assign.
    st.params = row;
    return st;
}

SqlStatement build_select_rows(const Table& table, const std::vector<const Column*>& columns,
                               const std::vector<std::int64_t>& rows) {
    SqlStatement st;
    st.sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        st.sql += (i ? ", " : "") + quote_identifier(columns[i]->name);
    }
    if (columns.empty()) {
        st.sql += "NULL";
    }
    st.sql += " FROM " + quote_identifier(table.name) + " WHERE " + quote_identifier(kRowColumn) +
              " IN (";
    // Each row number is bound as its own parameter; results come back sorted by row number, not
    // in the order of rows.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        st.sql += i ? ", ?" : "?";
        st.params.emplace_back(rows[i]);
    }
    st.sql += ") ORDER BY " + quote_identifier(kRowColumn);
    return st;
}

std::string build_create_table(const Table& table) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + quote_identifier(table.name) + " (" +
                      quote_identifier(kRowColumn) + " INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const auto& column : table.columns) {
        sql += ", " + quote_identifier(column.name);
        // BigInt, Boolean and TimestampTz are stored as INTEGER; every other type, Json included,
        // is stored as TEXT.
        switch (column.type) {
            case ColumnType::BigInt:
            case ColumnType::Boolean:
            case ColumnType::TimestampTz:
                sql += " INTEGER";
                break;
            default:
                sql += " TEXT";
                break;
        }
        // The key column is recognised by address, so table.key() must point into table.columns;
        // it gets NOT NULL UNIQUE because _row is the real primary key.
        if (&column == table.key()) {
            sql += " NOT NULL UNIQUE";
        }
    }
    sql += ")";
    return sql;
}

}  // namespace tavrin::backend
