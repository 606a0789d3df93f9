/*
 * Defines the fixed schema of the store: make_tables builds the tables once, all_tables keeps them
 * in a function-local static, and find_table and Table::find look up tables and columns by exact,
 * case-sensitive name with linear scans. The Column and Table pointers they return point into
 * these vectors, which are never changed after construction, so callers can keep them and compare
 * columns by address.
 */
#include "schema.hpp"

namespace tavrin::backend {

namespace {

using T = ColumnType;
using F = ServerFill;

std::vector<Table> make_tables() {
    // Shared definitions copied into each table: a bigint id filled by identity, and a created_at
    // timestamp filled with the insert time.
    const Column serial{"id", T::BigInt, F::Identity};
    const Column created{"created_at", T::TimestampTz, F::Now};
    // Each table lists its key column first, since Table::key returns the front column; the
    // employees key is text filled with a UUID rather than a serial. Column order here is the
    // order of stored row values.
    return {
        {"app_classifications", {serial, {"process_name", T::Text}, {"category", T::Text}}},
        {"screentime_raw_logs",
         {serial,
          {"employee_id", T::Text},
          {"process_name", T::Text},
          {"window_title", T::Text},
          {"duration_seconds", T::BigInt},
          {"timestamp", T::TimestampTz, F::Now}}},
        {"screentime_daily_summary",
         {serial,
          {"employee_id", T::Text},
          {"app_name", T::Text},
          {"category", T::Text},
          {"total_minutes", T::BigInt},
          {"date", T::Date}}},
        {"employees",
         {{"id", T::Text, F::Uuid},
          {"name", T::Text},
          {"department", T::Text},
          {"email", T::Text},
          {"expected_shift_start", T::Time},
          {"expected_shift_end", T::Time}}},
        {"department_settings",
         {serial, {"department_name", T::Text}, {"is_tracking_enabled", T::Boolean}}},
        {"attendance_records",
         {serial,
          {"employee_id", T::Text},
          {"date", T::Date},
          {"status", T::Text},
          {"check_in", T::Time},
          {"check_out", T::Time}}},
        {"leave_requests",
         {serial,
          {"employee_id", T::Text},
          {"employee_name", T::Text},
          {"start_date", T::Date},
          {"end_date", T::Date},
          {"reason", T::Text},
          {"status", T::Text},
          created}},
        {"manual_time_requests",
         {serial,
          {"employee_id", T::Text},
          {"employee_name", T::Text},
          {"task_name", T::Text},
          {"start_time", T::TimestampTz},
          {"end_time", T::TimestampTz},
          {"duration_seconds", T::BigInt},
          {"reason", T::Text},
          {"status", T::Text},
          created}},
        {"notifications",
         {serial, {"type", T::Text}, {"title", T::Text}, {"message", T::Text}, created}},
        {"employee_documents",
         {serial,
          {"employee_id", T::Text},
          {"title", T::Text},
          {"file_name", T::Text},
          {"category", T::Text},
          {"content", T::Text},
          created}},
        {"projects",
         {serial,
          {"name", T::Text},
          {"description", T::Text},
          {"status", T::Text},
          {"deadline", T::TimestampTz},
          {"employee_id", T::Text},
          {"employee_name", T::Text},
          created,
          {"extension_requests", T::Json}}},
    };
}

}  // namespace

// Returns the first column with exactly this name, or nullptr when none matches.
const Column* Table::find(std::string_view column) const {
    for (const auto& c : columns) {
        if (c.name == column) {
            return &c;
        }
    }
    return nullptr;
}

const std::vector<Table>& all_tables() {
    // Built once on first call; static local initialisation is thread-safe in C++11 and later, and
    // the vector never changes afterwards, so the returned pointers stay valid.
    static const std::vector<Table> tables = make_tables();
    return tables;
}

const Table* find_table(std::string_view name) {
    for (const auto& t : all_tables()) {
        if (t.name == name) {
            return &t;
        }
    }
    return nullptr;
}

// Returns PostgreSQL spellings of the types; "unknown" is reached only for values outside the
// enum.
const char* type_name(ColumnType type) {
    switch (type) {
        case T::BigInt:
            return "bigint";
        case T::Text:
            return "text";
        case T::Boolean:
            return "boolean";
        case T::Date:
            return "date";
        case T::Time:
            return "time without time zone";
        case T::TimestampTz:
            return "timestamp with time zone";
        case T::Json:
            return "json";
    }
    return "unknown";
}

}  // namespace tavrin::backend
