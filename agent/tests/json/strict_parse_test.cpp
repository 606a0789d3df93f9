#include <gtest/gtest.h>

#include "json/strict_parse.hpp"

namespace tavrin::json {
namespace {

struct ParseCase {
    const char* name;
    std::string text;
    bool accepted;
};

class StrictParse : public testing::TestWithParam<ParseCase> {};

TEST_P(StrictParse, AcceptsOnlyOneCleanValue) {
    const auto& c = GetParam();
    auto parsed = parse_strict(c.text);
    EXPECT_EQ(parsed.ok(), c.accepted) << (parsed.ok() ? parsed->dump() : parsed.error());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrictParse,
    testing::Values(ParseCase{"object", R"({"a":1,"b":[true,null]})", true},
                    ParseCase{"blanks_around", " \t\r\n{\"a\":1} \t\r\n", true},
                    ParseCase{"trailing_letter", R"({"a":1}x)", false},
                    ParseCase{"second_value", R"({"a":1} {})", false},
                    ParseCase{"trailing_form_feed", "{\"a\":1}\f", false},
                    ParseCase{"trailing_nul", std::string("{\"a\":1}\0", 8), false},
                    ParseCase{"byte_order_mark", "\xEF\xBB\xBF{\"a\":1}", false},
                    ParseCase{"duplicate_key", R"({"a":1,"a":1})", false},
                    ParseCase{"nested_duplicate_key", R"([{"x":{"k":1,"k":2}}])", false},
                    ParseCase{"same_key_in_sibling_objects", R"([{"k":1},{"k":2}])", true},
                    ParseCase{"invalid_utf8_in_string", "[\"\xC3\x28\"]", false},
                    ParseCase{"overlong_utf8", "[\"\xC0\xAF\"]", false},
                    ParseCase{"lone_surrogate_escape", R"(["\ud800"])", false},
                    ParseCase{"surrogate_pair_escape", R"(["\ud83d\ude00"])", true},
                    ParseCase{"valid_utf8", "[\"\xC3\xA9\xE2\x82\xAC\"]", true},
                    ParseCase{"raw_control_char", "[\"a\tb\"]", false},
                    ParseCase{"comment", "[1] // note", false},
                    ParseCase{"huge_exponent", "[1e400]", false},
                    ParseCase{"empty_text", "", false}, ParseCase{"blank_text", "  ", false},
                    ParseCase{"trailing_comma", "[1,]", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrictParse, KeepsIntegersApartFromFractions) {
    auto parsed = parse_strict("[1, 1.0, -3, 18446744073709551615, 18446744073709551616]");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const auto& a = *parsed;
    EXPECT_TRUE(a[0].is_number_integer());
    EXPECT_TRUE(a[1].is_number_float());
    EXPECT_EQ(a[2].get<std::int64_t>(), -3);
    EXPECT_TRUE(a[3].is_number_unsigned());
    EXPECT_TRUE(a[4].is_number_float());
}

TEST(StrictParse, DescribesDuplicateKey) {
    auto parsed = parse_strict(R"({"employee_id":"a","employee_id":"b"})");
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), "duplicate field `employee_id`");
}

}  // namespace
}  // namespace tavrin::json
