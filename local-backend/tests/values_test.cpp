/*
 * Tests the text and JSON conversions behind column values. parse_timestamp turns ISO-style text
 * into microseconds since the epoch, and format_timestamp writes them back in UTC with trimmed
 * fractions. parse_date and parse_time_of_day validate and normalise their text. value_from_json
 * and value_to_json map request bodies to SqlValue by column type, and like_matches evaluates LIKE
 * patterns.
 */
#include "column_values.hpp"
#include "like_pattern.hpp"
#include "time_text.hpp"

#include <gtest/gtest.h>

namespace tavrin::backend {
namespace {

TEST(TimeText, ParsesTheIsoFormsAsInstants) {
    const std::int64_t base = 1797476645000000;  // 2026-12-17T03:04:05Z
    struct Case {
        const char* text;
        std::int64_t micros;
    };
    // The offset is subtracted to reach UTC: 08:34:05+05:30 minus 5h30m is 03:04:05. No zone means
    // UTC, a missing time means midnight, and a seventh fractional digit rounds, so .1234565 gives
    // 123457 microseconds.
    const Case cases[] = {
        {"2026-12-17T03:04:05Z", base},
        {"2026-12-17T03:04:05", base},
        {"2026-12-17 03:04:05+00:00", base},
        {"2026-12-17T08:34:05+05:30", base},
        {"2026-12-17T08:34:05+0530", base},
        {"2026-12-16T22:04:05-05", base},
        {"2026-12-17T03:04:05.123456Z", base + 123456},
        {"2026-12-17T03:04:05.1234565Z", base + 123457},
        {"2026-12-17T03:04Z", base - 5000000},
        {"2026-12-17", base - (3 * 3600 + 4 * 60 + 5) * 1000000LL},
        {"1969-12-31T23:59:59.5Z", -500000},
        {"2024-02-29T00:00:00Z", 1709164800000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_timestamp(c.text), c.micros) << c.text;
    }
    // Rejected inputs: empty text, a dangling T, month 13, Feb 29 outside a leap year, hour 24,
    // trailing junk, a dot with no digits, day-first order, a one-digit offset hour, and a leading
    // sign.
    for (const char* bad : {"", "2026-12-17T", "2026-13-01", "2025-02-29", "2026-12-17T24:00:00",
                            "2026-12-17T03:04:05Zjunk", "2026-12-17T03:04:05.", "17/12/2026",
                            "2026-12-17T03:04:05+5:30", "+2026-12-17"}) {
        EXPECT_FALSE(parse_timestamp(bad).has_value()) << bad;
    }
}

// In each case the output ends in +00:00. Trailing zero fraction digits are dropped (120000 prints
// as .12), and a whole second prints no fraction.
TEST(TimeText, WritesLikePostgresTimestamptz) {
    EXPECT_EQ(format_timestamp(1797476645000000), "2026-12-17T03:04:05+00:00");
    EXPECT_EQ(format_timestamp(1797476645123456), "2026-12-17T03:04:05.123456+00:00");
    EXPECT_EQ(format_timestamp(1797476645120000), "2026-12-17T03:04:05.12+00:00");
    EXPECT_EQ(format_timestamp(0), "1970-01-01T00:00:00+00:00");
    // Negative values land on the earlier second: -500000 is second 59 plus .5.
    EXPECT_EQ(format_timestamp(-500000), "1969-12-31T23:59:59.5+00:00");
}

TEST(TimeText, DatesAndTimesOfDay) {
    EXPECT_EQ(parse_date("2026-12-17"), "2026-12-17");
    EXPECT_FALSE(parse_date("2026-12-1").has_value());
    EXPECT_FALSE(parse_date("2026-12-17T00:00:00").has_value());
    // Missing seconds become :00 and trailing fraction zeros are trimmed. Hours need two digits,
    // and minutes above 59 fail.
    EXPECT_EQ(parse_time_of_day("09:05"), "09:05:00");
    EXPECT_EQ(parse_time_of_day("09:05:07.250"), "09:05:07.25");
    EXPECT_FALSE(parse_time_of_day("9:05").has_value());
    EXPECT_FALSE(parse_time_of_day("09:60:00").has_value());
}

TEST(ColumnValues, JsonBodiesFollowTheColumnType) {
    const Table& t = *find_table("projects");
    const Column& id = *t.find("id");
    const Column& name = *t.find("name");
    const Column& deadline = *t.find("deadline");
    const Column& ext = *t.find("extension_requests");
    // Integer columns take JSON numbers or numeric strings, but refuse fractions, values past
    // int64 and booleans. Text columns turn numbers into strings, and JSON null stays null.
    EXPECT_EQ(*value_from_json(id, Json(5)), SqlValue(std::int64_t{5}));
    EXPECT_EQ(*value_from_json(id, Json("5")), SqlValue(std::int64_t{5}));
    EXPECT_FALSE(value_from_json(id, Json(5.5)).ok());
    EXPECT_FALSE(value_from_json(id, Json(18446744073709551615ull)).ok());
    EXPECT_FALSE(value_from_json(id, Json(true)).ok());
    EXPECT_EQ(*value_from_json(name, Json(12)), SqlValue(std::string("12")));
    EXPECT_TRUE(is_null(*value_from_json(name, Json(nullptr))));
    EXPECT_FALSE(value_from_json(deadline, Json("soon")).ok());
    // extension_requests holds JSON, so storing it and reading it back must serialise to exactly
    // the same text.
    const Json requests =
        Json::parse(R"([{"reason":"r","requestedDeadline":"x","status":"pending"}])");
    const SqlValue stored = *value_from_json(ext, requests);
    EXPECT_EQ(value_to_json(ext, stored).dump(), requests.dump());
    // Timestamps read back in UTC: 10:00+05:30 comes out as 04:30+00:00.
    EXPECT_EQ(
        value_to_json(deadline, *value_from_json(deadline, Json("2027-01-01T10:00:00+05:30"))),
        Json("2027-01-01T04:30:00+00:00"));
}

TEST(LikePattern, MatchesLikePostgres) {
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
    };
    // An underscore matches one UTF-8 character, so the two-byte é counts once. Matching is
    // case-sensitive and anchored at both ends, and a backslash makes % or _ literal. The many-%
    // pattern has no c to match, so it must return false.
    const Case cases[] = {
        {"[broadcast:all] Hi", "[broadcast:%", true},
        {"[Broadcast:all] Hi", "[broadcast:%", false},
        {"x[broadcast:all]", "[broadcast:%", false},
        {"abc", "a_c", true},
        {"a\xC3\xA9"
         "c",
         "a_c", true},
        {"ac", "a_c", false},
        {"", "%", true},
        {"", "_", false},
        {"50%", "50\\%", true},
        {"500", "50\\%", false},
        {"a_b", "a\\_b", true},
        {"axb", "a\\_b", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "%a%a%a%a%a%a%a%a%c", false},
        {"mississippi", "%iss%pi", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(like_matches(c.text, c.pattern), c.matches) << c.text << " LIKE " << c.pattern;
    }
}

}  // namespace
}  // namespace tavrin::backend
