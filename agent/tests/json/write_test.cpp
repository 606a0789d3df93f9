#include <gtest/gtest.h>

#include "json/write.hpp"

namespace tavrin::json {
namespace {

TEST(WriteCompact, KeepsKeyOrderAndWritesNoBlanks) {
    nlohmann::ordered_json row;
    row["z"] = "last written first";
    row["a"] = 5;
    EXPECT_EQ(write_compact(row), R"({"z":"last written first","a":5})");
}

TEST(WriteCompact, EscapesOnlyWhatJsonRequires) {
    const std::string text =
        std::string("q\" b\\ s/ \b\t\n\f\r \x01\x1f \x7f \xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(write_compact(nlohmann::ordered_json(text)),
              "\"q\\\" b\\\\ s/ \\b\\t\\n\\f\\r \\u0001\\u001f \x7f \xC3\xA9 \xF0\x9F\x98\x80\"");
}

TEST(WriteCompact, ReplacesInvalidUtf8InsteadOfFailing) {
    EXPECT_EQ(write_compact(nlohmann::ordered_json(std::string("a\xFF"
                                                               "b"))),
              "\"a\xEF\xBF\xBD"
              "b\"");
}

}  // namespace
}  // namespace tavrin::json
