/*
 * Exercises the SQL builder, where build_select and build_update turn a RestQuery or a set of
 * column assignments into a statement of SQL text plus a params vector, resolving every column
 * name against a Table from the schema. The helpers table() and query() build the inputs. Each
 * test then checks the exact SQL text, the bound values in placeholder order, or that a bad name
 * or value yields an error result. Identifiers are taken from the schema and quoted, while user
 * values appear only in params and never in the SQL text.
 */
#include "sql_builder.hpp"

#include <gtest/gtest.h>

namespace tavrin::backend {
namespace {

// Dereferences find_table's result without a check, so every test must name a table that exists in
// the schema.
const Table& table(const char* name) {
    return *find_table(name);
}

// Sets only filters and select, so order, limit and offset keep their RestQuery defaults.
RestQuery query(std::vector<Filter> filters, std::vector<std::string> select = {}) {
    RestQuery q;
    q.filters = std::move(filters);
    q.select = std::move(select);
    return q;
}

// Params follow the placeholders in order: the filter values (the IN list adds one per element),
// then LIMIT and OFFSET. With limit 1 and no offset, the offset binds as 0.
TEST(SqlBuilder, SelectWritesSchemaNamesAndBindsEveryValue) {
    RestQuery q = query({{"employee_id", FilterOp::Eq, {"E1' OR 1=1 --"}},
                         {"date", FilterOp::Gte, {"2026-12-17"}},
                         {"app_name", FilterOp::In, {"a", "b\"); DROP TABLE x; --"}}},
                        {"id", "total_minutes"});
    // Entries read as column, descending flag and nulls-first choice. Leaving the nulls choice
    // unset on a descending sort yields IS NULL DESC, so nulls come first, and _row ASC is
    // appended last as a tie-breaker.
    q.order = {{"date", true, std::nullopt}};
    q.limit = 1;
    auto plan = build_select(table("screentime_daily_summary"), q);
    ASSERT_TRUE(plan.ok()) << plan.error().message;
    EXPECT_EQ(plan->statement.sql,
              "SELECT \"id\", \"total_minutes\" FROM \"screentime_daily_summary\" WHERE "
              "\"employee_id\" = ? AND \"date\" >= ? AND \"app_name\" IN (?, ?) ORDER BY "
              "\"date\" IS NULL DESC, \"date\" DESC, \"_row\" ASC LIMIT ? OFFSET ?");
    const std::vector<SqlValue> expected{
        std::string("E1' OR 1=1 --"),          std::string("2026-12-17"), std::string("a"),
        std::string("b\"); DROP TABLE x; --"), std::int64_t{1},           std::int64_t{0}};
    EXPECT_EQ(plan->statement.params, expected);
}

// Each name must be refused in filters, select and order alike. The names include an embedded
// quote, a parenthesis, the internal _row column, a system table, a wrong-case spelling and the
// empty string, so names are matched exactly against the schema rather than escaped.
TEST(SqlBuilder, HostileNamesAreRefusedNotQuoted) {
    const std::string hostile[] = {
        "id\"; DROP TABLE projects; --", "name) OR (1=1", "_row", "sqlite_master", "ID", ""};
    for (const auto& name : hostile) {
        auto by_filter = build_select(table("projects"), query({{name, FilterOp::Eq, {"1"}}}));
        ASSERT_FALSE(by_filter.ok()) << name;
        // Only the filter path is checked for this error code; select and order are only checked
        // for failure.
        EXPECT_EQ(by_filter.error().code, "42703");
        auto by_select = build_select(table("projects"), query({}, {name}));
        EXPECT_FALSE(by_select.ok()) << name;
        RestQuery ordered;
        ordered.order = {{name, false, std::nullopt}};
        EXPECT_FALSE(build_select(table("projects"), ordered).ok()) << name;
    }
}

// Filter text is converted by the target column's type: integers parse to int64, true on a boolean
// column stores as 1, a timestamp becomes microseconds after its offset is applied, and a time of
// day is padded to HH:MM:SS.
TEST(SqlBuilder, ValuesAreTypedByTheirColumn) {
    struct Case {
        const char* table;
        const char* column;
        const char* value;
        SqlValue expected;
    };
    const Case ok[] = {
        {"projects", "id", "-7", std::int64_t{-7}},
        {"department_settings", "is_tracking_enabled", "true", std::int64_t{1}},
        {"notifications", "created_at", "2026-12-17T05:30:00+05:30",
         std::int64_t{1797465600000000}},
        {"attendance_records", "check_in", "09:05", std::string("09:05:00")},
    };
    for (const auto& c : ok) {
        auto plan = build_select(table(c.table), query({{c.column, FilterOp::Eq, {c.value}}}));
        ASSERT_TRUE(plan.ok()) << c.column << ": " << plan.error().message;
        EXPECT_EQ(plan->statement.params.at(0), c.expected) << c.column;
    }
    // Trailing text, an integer past the int64 range, an unknown boolean word, a nonexistent
    // February day, hour 25 and junk after a timestamp must each fail with status 400 before any
    // SQL is built.
    const Case bad[] = {
        {"projects", "id", "1 OR 1=1", {}},
        {"projects", "id", "99999999999999999999", {}},
        {"department_settings", "is_tracking_enabled", "maybe", {}},
        {"attendance_records", "date", "2026-02-30", {}},
        {"attendance_records", "check_in", "25:00:00", {}},
        {"notifications", "created_at", "2026-12-17 junk", {}},
    };
    for (const auto& c : bad) {
        auto plan = build_select(table(c.table), query({{c.column, FilterOp::Eq, {c.value}}}));
        ASSERT_FALSE(plan.ok()) << c.column << "=" << c.value;
        EXPECT_EQ(plan.error().status, 400);
    }
}

// A * in the pattern becomes % and the comparison is emitted as a call to pg_like. A Like filter
// on the integer id column is refused.
TEST(SqlBuilder, LikeTurnsStarsIntoPercentAndOnlyAppliesToText) {
    auto plan =
        build_select(table("notifications"), query({{"title", FilterOp::Like, {"[broadcast:*"}}}));
    ASSERT_TRUE(plan.ok());
    EXPECT_NE(plan->statement.sql.find("pg_like(\"title\", ?)"), std::string::npos);
    EXPECT_EQ(plan->statement.params.at(0), SqlValue(std::string("[broadcast:%")));
    EXPECT_FALSE(build_select(table("notifications"), query({{"id", FilterOp::Like, {"1"}}})).ok());
}

// With no order given, only _row ASC is emitted. Without a nulls choice, ascending columns get IS
// NULL ASC (nulls last), and an explicit false keeps nulls last on a descending column too.
TEST(SqlBuilder, DefaultOrderIsInsertionAndNullsFollowPostgres) {
    auto plain = build_select(table("projects"), RestQuery{});
    ASSERT_TRUE(plain.ok());
    EXPECT_NE(plain->statement.sql.find("ORDER BY \"_row\" ASC"), std::string::npos);
    RestQuery asc;
    asc.order = {{"created_at", false, std::nullopt}, {"name", true, false}};
    auto ordered = build_select(table("projects"), asc);
    ASSERT_TRUE(ordered.ok());
    EXPECT_NE(ordered->statement.sql.find("\"created_at\" IS NULL ASC, \"created_at\" ASC, "
                                          "\"name\" IS NULL ASC, \"name\" DESC, \"_row\" ASC"),
              std::string::npos);
}

// Assignment values are bound before filter values. The filter text "3" is typed by the id column
// into int64 3, and RETURNING _row reports the row numbers of the updated rows.
TEST(SqlBuilder, UpdateBindsValuesAndReturnsRowNumbers) {
    const Table& t = table("screentime_daily_summary");
    auto st = build_update(t, {{t.find("total_minutes"), std::int64_t{12}}},
                           {{"id", FilterOp::Eq, {"3"}}});
    ASSERT_TRUE(st.ok());
    EXPECT_EQ(st->sql,
              "UPDATE \"screentime_daily_summary\" SET \"total_minutes\" = ? WHERE \"id\" = ? "
              "RETURNING \"_row\"");
    EXPECT_EQ(st->params, (std::vector<SqlValue>{std::int64_t{12}, std::int64_t{3}}));
}

// An embedded double quote is doubled inside the quoted identifier.
TEST(SqlBuilder, QuoteIdentifierDoublesQuotes) {
    EXPECT_EQ(quote_identifier("timestamp"), "\"timestamp\"");
    EXPECT_EQ(quote_identifier("a\"b"), "\"a\"\"b\"");
}

}  // namespace
}  // namespace tavrin::backend
