#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "common/concat.hpp"
#include "json/strict_parse.hpp"
#include "monitor/classification.hpp"
#include "monitor/daily_summary.hpp"
#include "monitor/raw_log.hpp"

namespace tavrin::monitor {
namespace {

ActivityMap activity_of(std::initializer_list<
                        std::pair<std::string, std::pair<std::vector<std::string>, std::uint32_t>>>
                            entries) {
    ActivityMap map;
    for (const auto& [key, value] : entries) {
        map[key] = ActivityEntry{value.first, value.second};
    }
    return map;
}

const RawLogRow* find_row(const RawLogBatch& batch, std::string_view name, std::string_view title) {
    for (const auto& row : batch.rows) {
        if (row.process_name == name && row.window_title == title) {
            return &row;
        }
    }
    return nullptr;
}

// The other row's title is the first title of the last unclassified entry in the map's own
// iteration order (with an empty list, every entry but "Idle").
std::string last_unmatched_first_title(const ActivityMap& activity) {
    std::string title;
    for (const auto& [key, entry] : activity) {
        if (key != "Idle") {
            title = entry.titles.front();
        }
    }
    return title;
}

TEST(BuildRawLogRows, OtherRowTakesTheFirstTitleOfTheLastUnmatchedEntry) {
    ActivityMap activity;
    for (int i = 0; i < 8; ++i) {
        activity[concat({"app", std::to_string(i), ".exe"})] =
            ActivityEntry{{concat({"T", std::to_string(i)}), "later"}, 5};
    }
    const RawLogBatch batch = build_raw_log_rows("e-1", activity, {});
    ASSERT_EQ(batch.rows.size(), 1u);
    EXPECT_EQ(batch.rows[0].window_title, last_unmatched_first_title(activity));
    EXPECT_EQ(batch.rows[0].duration_seconds, 40u);
}

TEST(BuildRawLogRows, EmptyListGivesIdleAndOtherRowsOnly) {
    const auto activity = activity_of({{"Idle", {{"Away from keyboard"}, 15}},
                                       {"a.exe", {{"A1", "A2"}, 10}},
                                       {"b.exe", {{"B1"}, 5}}});
    const RawLogBatch batch = build_raw_log_rows("e-1", activity, {});
    ASSERT_EQ(batch.rows.size(), 2u);
    const RawLogRow* idle = find_row(batch, "Idle", "Away from keyboard");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->duration_seconds, 15u);
    EXPECT_EQ(idle->employee_id, "e-1");
    const RawLogRow& other = batch.rows.back();
    EXPECT_EQ(other.process_name, "Other / Background Apps");
    EXPECT_EQ(other.duration_seconds, 15u);
    EXPECT_EQ(other.window_title, last_unmatched_first_title(activity));
    EXPECT_EQ(batch.row_categories,
              (RowCategories{{"Idle", "neutral"}, {"Other / Background Apps", "neutral"}}));
}

TEST(BuildRawLogRows, ClassifiedRowsKeepNameFirstTitleAndCategory) {
    const std::vector<AppClassificationRow> list = {{"Chrome", std::nullopt}, {"Slack", "social"}};
    const auto activity = activity_of({{"chrome.exe", {{"Mail", "Docs"}, 20}},
                                       {"GoogleChrome", {{"News"}, 5}},
                                       {"electron", {{"x", "Slack | general"}, 10}},
                                       {"Idle", {{"Away from keyboard"}, 5}}});
    const RawLogBatch batch = build_raw_log_rows("e-1", activity, list);
    ASSERT_EQ(batch.rows.size(), 4u) << "two applications matching one classification stay apart";
    for (auto [name, title, seconds] : {std::tuple{"Chrome", "Mail", 20u},
                                        {"Chrome", "News", 5u},
                                        {"Slack", "x", 10u} /* the first title, not the match */,
                                        {"Idle", "Away from keyboard", 5u}}) {
        const RawLogRow* row = find_row(batch, name, title);
        ASSERT_NE(row, nullptr) << name << " / " << title;
        EXPECT_EQ(row->duration_seconds, seconds) << name << " / " << title;
    }
    EXPECT_EQ(batch.row_categories.at("Chrome"), "productive");
    EXPECT_EQ(batch.row_categories.at("Slack"), "social");
    EXPECT_EQ(batch.row_categories.at("Idle"), "neutral");
    EXPECT_EQ(batch.row_categories.count("Other / Background Apps"), 0u);
}

TEST(BuildRawLogRows, IdleKeyIsNeverClassified) {
    const RawLogBatch batch = build_raw_log_rows(
        "e", activity_of({{"Idle", {{"Away from keyboard"}, 5}}}), {{"", "catch-all"}});
    ASSERT_EQ(batch.rows.size(), 1u);
    EXPECT_EQ(batch.rows[0].process_name, "Idle");
    EXPECT_EQ(batch.row_categories.at("Idle"), "neutral");
}

TEST(SerializeRawLog, CompactKeysInOrderAndStandardEscapes) {
    const RawLogRow row{"e\"1", "Other / Background Apps", "Tab\t\xC3\xA9\x01", 4294967295u};
    EXPECT_EQ(serialize_raw_log_row(row),
              "{\"employee_id\":\"e\\\"1\",\"process_name\":\"Other / Background Apps\","
              "\"window_title\":\"Tab\\t\xC3\xA9\\u0001\",\"duration_seconds\":4294967295}");
    EXPECT_EQ(serialize_raw_log_batch({{"a", "Idle", "Away from keyboard", 10}, {"a", "B", "", 5}}),
              "[{\"employee_id\":\"a\",\"process_name\":\"Idle\",\"window_title\":\"Away from "
              "keyboard\",\"duration_seconds\":10},{\"employee_id\":\"a\",\"process_name\":\"B\","
              "\"window_title\":\"\",\"duration_seconds\":5}]");
}

TEST(ParseClassificationList, ReadingRules) {
    struct Case {
        const char* body;
        std::optional<std::vector<AppClassificationRow>> expected;
    };
    using Rows = std::vector<AppClassificationRow>;
    const Case cases[] = {
        {R"([{"process_name":"Code","category":"productive","id":4}])",
         Rows{{"Code", "productive"}}},
        {R"([{"process_name":"Code","category":null},{"process_name":"X"}])",
         Rows{{"Code", std::nullopt}, {"X", std::nullopt}}},
        {R"([["Code","neutral"],["X",null]])", Rows{{"Code", "neutral"}, {"X", std::nullopt}}},
        {"[] \r\n\t", Rows{}},
        {R"([{"category":"x"}])", std::nullopt},                         // missing name
        {R"([{"process_name":"A","process_name":"B"}])", std::nullopt},  // duplicate key
        {R"([{"process_name":5}])", std::nullopt},
        {R"([{"process_name":"A","category":7}])", std::nullopt},
        {R"([["Code"]])", std::nullopt},  // array row too short
        {R"([["Code","a","b"]])", std::nullopt},
        {R"([{"process_name":"A"},"B"])", std::nullopt},  // one bad row spoils all
        {R"({"message":"JWT expired"})", std::nullopt},
        {R"([{"process_name":"A"}] x)", std::nullopt},
        {"\xEF\xBB\xBF[]", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = parse_classification_list(c.body);
        ASSERT_EQ(parsed.ok(), c.expected.has_value()) << c.body;
        if (!parsed) {
            continue;
        }
        ASSERT_EQ(parsed->size(), c.expected->size()) << c.body;
        for (std::size_t i = 0; i < parsed->size(); ++i) {
            EXPECT_EQ((*parsed)[i].process_name, (*c.expected)[i].process_name) << c.body;
            EXPECT_EQ((*parsed)[i].category, (*c.expected)[i].category) << c.body;
        }
    }
}

TEST(ParseClassificationList, ErrorNamesTheRowType) {
    EXPECT_EQ(parse_classification_list(R"([["Code"]])").error(),
              "invalid length 1, expected struct AppClassificationRow with 2 elements");
}

TEST(ParseDailySummaryLookup, ReadingRules) {
    struct Case {
        const char* body;
        bool readable;
        std::int64_t first_id = 0;
        std::int64_t first_total = 0;
    };
    const Case cases[] = {
        {R"([{"id":7,"total_minutes":12,"date":"x"}])", true, 7, 12},
        {R"([[-3,9223372036854775807]])", true, -3, INT64_MAX},
        {R"([{"id":7,"total_minutes":1},{"id":8,"total_minutes":2}])", true, 7, 1},
        {R"([{"id":7.0,"total_minutes":1}])", false},
        {R"([{"id":"7","total_minutes":1}])", false},
        {R"([{"id":null,"total_minutes":1}])", false},
        {R"([{"id":9223372036854775808,"total_minutes":1}])", false},
        {R"([{"id":7}])", false},
        {R"([{"id":7,"id":7,"total_minutes":1}])", false},
        {R"([[7]])", false},
        {R"({"code":"42501"})", false},
    };
    for (const auto& c : cases) {
        auto parsed = parse_daily_summary_lookup(c.body);
        ASSERT_EQ(parsed.ok(), c.readable) << c.body;
        if (parsed) {
            ASSERT_FALSE(parsed->empty());
            EXPECT_EQ(parsed->front().id, c.first_id);
            EXPECT_EQ(parsed->front().total_minutes, c.first_total);
        }
    }
    EXPECT_EQ(parse_daily_summary_lookup("[[7]]").error(),
              "invalid length 1, expected struct DailySummaryExistingRow with 2 elements");
}

TEST(SerializeDailySummary, CompactKeysInOrder) {
    EXPECT_EQ(serialize_daily_summary_new_row(
                  {"e 1", "Other / Background Apps", "neutral", 2, "2025-12-17"}),
              R"({"employee_id":"e 1","app_name":"Other / Background Apps","category":"neutral",)"
              R"("total_minutes":2,"date":"2025-12-17"})");
    EXPECT_EQ(serialize_daily_summary_update({-5}), R"({"total_minutes":-5})");
}

TEST(AddToCarry, SameNamesAddUpAndCategoryIsFixedAtCreation) {
    PendingSummaries pending;
    RawLogBatch first{{{"e", "Chrome", "a", 30}, {"e", "Chrome", "b", 20}},
                      {{"Chrome", "productive"}}};
    add_to_carry(pending, first);
    RawLogBatch second{{{"e", "Chrome", "a", 15}}, {{"Chrome", "unproductive"}}};
    add_to_carry(pending, second);
    EXPECT_EQ(pending.at("Chrome").seconds, 65u);
    EXPECT_EQ(pending.at("Chrome").category, "productive");
}

}  // namespace
}  // namespace tavrin::monitor
