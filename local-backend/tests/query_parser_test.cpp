/*
 * Checks query-string decoding, UTF-8 validation and the parsing of PostgREST-style parameters
 * into a RestQuery: select lists, filters with their operators and values, order terms, limit and
 * columns.
 */
#include "query_string.hpp"
#include "rest_query.hpp"

#include <gtest/gtest.h>

namespace tavrin::backend {
namespace {

TEST(QueryString, DecodesFormUrlEncodingAndKeepsRepeatedKeysInOrder) {
    // Covers %XX and + decoding, a %2B that stays a literal plus, a repeated key kept twice in
    // order, a bare key with an empty value, an empty segment skipped and malformed escapes kept
    // as written.
    const QueryParams params = parse_query_string(
        "employee_id=eq.EMP%20001&app_name=eq.Other%20%2F%20Background+Apps"
        "&x=eq.a%2Bb&x=lt.%C3%A9&flag&&bad=%zz%4");
    const QueryParams expected{{"employee_id", "eq.EMP 001"},
                               {"app_name", "eq.Other / Background Apps"},
                               {"x", "eq.a+b"},
                               {"x", "lt.\xC3\xA9"},
                               {"flag", ""},
                               {"bad", "%zz%4"}};
    EXPECT_EQ(params, expected);
}

TEST(QueryString, ChecksUtf8) {
    EXPECT_TRUE(is_valid_utf8("plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
    // Each of these byte sequences must be refused.
    for (const char* bad :
         {"\xFF", "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80"}) {
        EXPECT_FALSE(is_valid_utf8(bad)) << bad;
    }
}

TEST(RestQuery, ParsesSelectFiltersOrderLimitAndColumns) {
    // select, order, limit and columns are not filters, so only four of the eight parameters
    // become filters; quoted names lose their quotes.
    auto q = parse_rest_query({{"select", "id,\"total_minutes\""},
                               {"employee_id", "eq.E1"},
                               {"date", "lte.2026-12-17"},
                               {"title", "like.[broadcast:*"},
                               {"name", "in.(a,\"b,c\",\"d\\\"e\",)"},
                               {"order", "created_at.desc.nullslast,id"},
                               {"limit", "30"},
                               {"columns", "\"a\",\"b\""}});
    ASSERT_TRUE(q.ok()) << q.error().message;
    EXPECT_EQ(q->select, (std::vector<std::string>{"id", "total_minutes"}));
    ASSERT_EQ(q->filters.size(), 4u);
    EXPECT_EQ(q->filters[0].op, FilterOp::Eq);
    EXPECT_EQ(q->filters[0].values, std::vector<std::string>{"E1"});
    EXPECT_EQ(q->filters[1].op, FilterOp::Lte);
    EXPECT_EQ(q->filters[2].op, FilterOp::Like);
    EXPECT_EQ(q->filters[2].values, std::vector<std::string>{"[broadcast:*"});
    EXPECT_EQ(q->filters[3].op, FilterOp::In);
    // Inside in.(...) a quoted item may hold commas and backslash-escaped quotes, and a trailing
    // comma adds an empty item.
    EXPECT_EQ(q->filters[3].values, (std::vector<std::string>{"a", "b,c", "d\"e", ""}));
    ASSERT_EQ(q->order.size(), 2u);
    EXPECT_TRUE(q->order[0].descending);
    // nullslast sets nulls_first to false explicitly, while the plain id term leaves it unset so
    // build_select picks it from the direction.
    EXPECT_EQ(q->order[0].nulls_first, false);
    EXPECT_FALSE(q->order[1].descending);
    EXPECT_FALSE(q->order[1].nulls_first.has_value());
    EXPECT_EQ(q->limit, 30);
    EXPECT_EQ(*q->columns, (std::vector<std::string>{"a", "b"}));
}

TEST(RestQuery, ValuesKeepDotsAndEmptyValuesAndAnEmptyInList) {
    // Everything after the first dot is the value: "eq." gives an empty string and "1.5.x" stays
    // whole, while "in.()" gives an empty list.
    auto q = parse_rest_query({{"a", "eq."}, {"b", "eq.1.5.x"}, {"c", "in.()"}});
    ASSERT_TRUE(q.ok());
    EXPECT_EQ(q->filters[0].values, std::vector<std::string>{""});
    EXPECT_EQ(q->filters[1].values, std::vector<std::string>{"1.5.x"});
    EXPECT_TRUE(q->filters[2].values.empty());
}

TEST(RestQuery, RefusesMalformedParts) {
    // Each case is a single parameter that must be refused with status 400 and code PGRST100:
    // unsupported operators, broken in lists, aliases, casts, embeds, JSON paths, bad order terms,
    // non-numeric or negative limits and offsets, bad column lists and invalid UTF-8.
    const QueryParams cases[] = {
        {{"id", "eq"}},
        {{"id", "neq.1"}},
        {{"id", "not.eq.1"}},
        {{"id", "in.1,2"}},
        {{"id", "in.(1,2"}},
        {{"id", "in.(\"1)"}},
        {{"id", "in.(\"1\"x)"}},
        {{"id", "in.(a\"b)"}},
        {{"select", "id,alias:name"}},
        {{"select", "name::text"}},
        {{"select", "projects(id)"}},
        {{"select", "extension_requests->0"}},
        {{"select", "id,"}},
        {{"order", "id.up"}},
        {{"order", "id.asc.nullsfirst.x"}},
        {{"order", ""}},
        {{"limit", "-1"}},
        {{"limit", "1e3"}},
        {{"offset", "x"}},
        {{"columns", "a,b;c"}},
        {{"title", "eq.\xFF"}},
    };
    for (const auto& params : cases) {
        auto q = parse_rest_query(params);
        ASSERT_FALSE(q.ok()) << params[0].first << "=" << params[0].second;
        EXPECT_EQ(q.error().status, 400);
        EXPECT_EQ(q.error().code, "PGRST100");
    }
}

}  // namespace
}  // namespace tavrin::backend
