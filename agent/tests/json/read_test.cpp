#include <gtest/gtest.h>

#include "json/read.hpp"
#include "json/strict_parse.hpp"

namespace tavrin::json {
namespace {

nlohmann::json value_of(std::string_view text) {
    auto parsed = parse_strict(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.ok() ? *parsed : nlohmann::json();
}

TEST(ReadValue, I64TakesOnlyIntegersInRange) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
        const char* error;
    };
    const Case cases[] = {
        {"0", 0, ""},
        {"-9223372036854775808", INT64_MIN, ""},
        {"9223372036854775807", INT64_MAX, ""},
        {"9223372036854775808", std::nullopt,
         "invalid value: integer `9223372036854775808`, expected i64"},
        {"1.5", std::nullopt, "invalid type: floating point `1.5`, expected i64"},
        {"2.0", std::nullopt, "invalid type: floating point `2.0`, expected i64"},
        {"1e2", std::nullopt, "invalid type: floating point `100.0`, expected i64"},
        {"\"7\"", std::nullopt, "invalid type: string \"7\", expected i64"},
        {"null", std::nullopt, "invalid type: null, expected i64"},
        {"true", std::nullopt, "invalid type: boolean `true`, expected i64"},
    };
    for (const auto& c : cases) {
        auto read = read_i64(value_of(c.text));
        if (c.expected) {
            ASSERT_TRUE(read.ok()) << c.text << ": " << read.error();
            EXPECT_EQ(*read, *c.expected) << c.text;
        } else {
            ASSERT_FALSE(read.ok()) << c.text;
            EXPECT_EQ(read.error(), c.error) << c.text;
        }
    }
}

TEST(ReadValue, SmallUnsignedRanges) {
    EXPECT_EQ(*read_u8(value_of("255")), 255);
    EXPECT_EQ(read_u8(value_of("256")).error(), "invalid value: integer `256`, expected u8");
    EXPECT_EQ(read_u8(value_of("-1")).error(), "invalid value: integer `-1`, expected u8");
    EXPECT_EQ(*read_u32(value_of("4294967295")), 4294967295u);
    EXPECT_FALSE(read_u32(value_of("4294967296")).ok());
}

TEST(ReadValue, StringsAndOptionalStrings) {
    EXPECT_EQ(*read_string(value_of(R"("a\"b")")), "a\"b");
    EXPECT_EQ(read_string(value_of("5")).error(), "invalid type: integer `5`, expected a string");
    EXPECT_EQ(read_string(value_of("[]")).error(), "invalid type: sequence, expected a string");
    EXPECT_EQ(*read_optional_string(value_of("null")), std::nullopt);
    EXPECT_EQ(*read_optional_string(value_of(R"("x")")), "x");
    EXPECT_FALSE(read_optional_string(value_of("{}")).ok());
}

TEST(RecordFields, ObjectFormIgnoresOtherKeysAndReportsAbsentFields) {
    const auto record = value_of(R"({"b":2,"z":[1,{}],"a":1})");
    auto fields = record_fields(record, "Pair", {"a", "b", "c"});
    ASSERT_TRUE(fields.ok()) << fields.error();
    ASSERT_EQ(fields->size(), 3u);
    EXPECT_EQ(*(*fields)[0], 1);
    EXPECT_EQ(*(*fields)[1], 2);
    EXPECT_EQ((*fields)[2], nullptr);
}

TEST(RecordFields, ArrayFormNeedsExactlyOneValuePerField) {
    const auto record = value_of(R"(["e-1"])");
    auto one = record_fields(record, "AppConfig", {"employee_id"});
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(*(*one)[0], "e-1");

    EXPECT_EQ(record_fields(value_of("[]"), "AppConfig", {"employee_id"}).error(),
              "invalid length 0, expected struct AppConfig with 1 element");
    EXPECT_EQ(record_fields(value_of(R"(["a","b"])"), "AppConfig", {"employee_id"}).error(),
              "invalid length 2, expected struct AppConfig with 1 element");
    EXPECT_EQ(record_fields(value_of(R"([1])"), "Row", {"id", "total"}).error(),
              "invalid length 1, expected struct Row with 2 elements");
}

TEST(RecordFields, OtherValuesAreRefusedNamingTheStruct) {
    EXPECT_EQ(record_fields(value_of(R"("x")"), "AppConfig", {"employee_id"}).error(),
              "invalid type: string \"x\", expected struct AppConfig");
}

TEST(ParseArray, ReadsEveryElementOrRefusesTheWhole) {
    const std::function<Result<std::int64_t>(const nlohmann::json&)> reader = read_i64;
    auto good = parse_array<std::int64_t>("[1,2,3]\n", reader);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(parse_array<std::int64_t>("[]", reader)->empty());
    EXPECT_FALSE(parse_array<std::int64_t>("[1,2.5]", reader).ok());
    EXPECT_EQ(parse_array<std::int64_t>(R"({"a":1})", reader).error(),
              "invalid type: map, expected a sequence");
    EXPECT_FALSE(parse_array<std::int64_t>("[1] x", reader).ok());
}

}  // namespace
}  // namespace tavrin::json
