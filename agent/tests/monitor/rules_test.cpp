#include <gtest/gtest.h>

#include <cstdint>

#include "fakes.hpp"
#include "monitor/activity.hpp"
#include "monitor/activity_ledger.hpp"
#include "monitor/classification_matcher.hpp"
#include "monitor/idle.hpp"
#include "monitor/ist_date.hpp"
#include "monitor/lowercase.hpp"
#include "monitor/percent_encode.hpp"
#include "monitor/sample_tick.hpp"

namespace tavrin::monitor {
namespace {

using testing::FakeIdle;
using testing::FakeSampler;

TEST(IsIdle, ThresholdWrapAndFailedQuery) {
    struct Case {
        std::optional<InputTicks> ticks;
        bool idle;
    };
    const Case cases[] = {
        {InputTicks{1'000, 1'000 + 300'999}, false},
        {InputTicks{1'000, 1'000 + 301'000}, true},
        {InputTicks{0, 301'000}, true},
        {InputTicks{5, 4}, false},  // tick count wrapped below last input
        {InputTicks{0xFFFF'0000u, 0xFFFF'0000u + 301'000u}, false},  // wrapped while away
        {InputTicks{0, 0xFFFF'FFFFu}, true},
        {std::nullopt, false},  // a failed query is not idleness
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_idle(c.ticks), c.idle)
            << (c.ticks ? std::to_string(c.ticks->last_input_tick) + "/" +
                              std::to_string(c.ticks->tick_count)
                        : "failed query");
    }
}

TEST(RecordTick, TitlesAreDistinctByteForByteInFirstSeenOrder) {
    ActivityMap activity;
    for (const char* title : {"Doc", "doc", "Doc", "", "", "Doc "}) {
        record_tick(activity, "app.exe", title);
    }
    const ActivityEntry& entry = activity.at("app.exe");
    EXPECT_EQ(entry.seconds, 30u);
    EXPECT_EQ(entry.titles, (std::vector<std::string>{"Doc", "doc", "", "Doc "}));
}

// Ticks recorded while an upload is in flight: kept apart, and after a refusal counted behind
// the refused batch (its first titles stay first); after an acceptance they are all that is left.
TEST(ActivityLedger, TicksDuringAnUploadAreNeitherLostNorSentTwice) {
    for (bool accepted : {false, true}) {
        ActivityLedger ledger;
        ledger.record("a.exe", "First");
        ledger.record("b.exe", "B");
        const ActivityMap batch = ledger.begin_upload();
        EXPECT_EQ(batch.at("a.exe").seconds, 5u);
        ledger.record("a.exe", "Second");
        ledger.record("a.exe", "First");
        ledger.record("c.exe", "C");
        EXPECT_FALSE(ledger.empty());
        ledger.end_upload(accepted);

        const ActivityMap left = ledger.unaccepted();
        if (accepted) {
            EXPECT_EQ(left.at("a.exe").seconds, 10u);
            EXPECT_EQ(left.at("a.exe").titles, (std::vector<std::string>{"Second", "First"}));
            EXPECT_EQ(left.count("b.exe"), 0u);
        } else {
            EXPECT_EQ(left.at("a.exe").seconds, 15u);
            EXPECT_EQ(left.at("a.exe").titles, (std::vector<std::string>{"First", "Second"}));
            EXPECT_EQ(left.at("b.exe").seconds, 5u);
        }
        EXPECT_EQ(left.at("c.exe").seconds, 5u);
        // The next upload takes exactly what is left.
        EXPECT_EQ(ledger.begin_upload().size(), left.size());
        ledger.end_upload(true);
        EXPECT_TRUE(ledger.empty());
    }
}

// The window title a row carries is its entry's first: after a refusal, the refused batch's.
TEST(ActivityLedger, ARefusedBatchComesBackInFrontOfTheTicksSinceItWasTaken) {
    ActivityLedger ledger;
    ledger.record("a.exe", "First");
    ledger.begin_upload();
    ledger.record("a.exe", "Second");
    ledger.end_upload(false);
    EXPECT_EQ(ledger.begin_upload().at("a.exe").titles.front(), "First");
}

TEST(SampleTick, IdleMarkForegroundOrNothing) {
    ActivityMap activity;
    FakeIdle idle;
    FakeSampler sampler;
    sampler.current = ForegroundSample{"code.exe", "main.cpp"};

    sample_tick(activity, idle, sampler);
    idle.current = InputTicks{0, 400'000};
    sample_tick(activity, idle, sampler);
    sample_tick(activity, idle, sampler);
    EXPECT_EQ(sampler.calls, 1) << "an idle tick takes no foreground sample";

    idle.current = std::nullopt;  // failed query: sample as usual
    sampler.current = std::nullopt;
    sample_tick(activity, idle, sampler);

    ASSERT_EQ(activity.size(), 2u);
    EXPECT_EQ(activity.at("code.exe").seconds, 5u);
    EXPECT_EQ(activity.at("Idle").seconds, 10u);
    EXPECT_EQ(activity.at("Idle").titles, std::vector<std::string>{"Away from keyboard"});
}

TEST(SampleTick, ProcessNamedIdleJoinsTheIdleEntry) {
    ActivityMap activity;
    FakeIdle idle;
    FakeSampler sampler;
    sampler.current = ForegroundSample{"Idle", "Some window"};
    sample_tick(activity, idle, sampler);
    idle.current = InputTicks{0, 400'000};
    sample_tick(activity, idle, sampler);
    EXPECT_EQ(activity.at("Idle").seconds, 10u);
    EXPECT_EQ(activity.at("Idle").titles,
              (std::vector<std::string>{"Some window", "Away from keyboard"}));
}

TEST(PercentEncode, UnreservedKeptEverythingElseEscapedPerByte) {
    const std::pair<std::string, std::string> cases[] = {
        {"Other / Background Apps", "Other%20%2F%20Background%20Apps"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a&b=c?d#e+f%", "a%26b%3Dc%3Fd%23e%2Bf%25"},
        {"\xC3\xA9", "%C3%A9"},
        {"", ""},
        {std::string("\0\x7f", 2), "%00%7F"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(percent_encode(input), expected) << input;
    }
}

TEST(IstDate, UtcPlusFiveThirtyFromTheEpoch) {
    const std::pair<std::int64_t, std::string> cases[] = {
        {0, "1970-01-01"},
        {-1, "1970-01-01"},
        {-1'000'000'000, "1970-01-01"},
        {18 * 3600 + 29 * 60 + 59, "1970-01-01"},
        {18 * 3600 + 30 * 60, "1970-01-02"},
        {1'765'909'799, "2025-12-16"},  // 2025-12-16 18:29:59 UTC
        {1'765'909'800, "2025-12-17"},  // 2025-12-16 18:30:00 UTC
        {951'762'600, "2000-02-29"},    // 2000-02-28 18:30:00 UTC
        {4'107'522'600, "2100-03-01"},  // no 29 February in 2100
        {253'402'281'000, "10000-01-01"},
        {971'890'943'399, "32767-12-31"},  // the calendar's last day, its last second in India
        {971'890'943'400, "32767-12-31"},  // later times keep that date
        {INT64_MAX, "32767-12-31"},
    };
    for (const auto& [seconds, expected] : cases) {
        EXPECT_EQ(ist_date(seconds), expected) << seconds;
    }
}

TEST(ToLower, FullUnicodeMapping) {
    const std::pair<std::string, std::string> cases[] = {
        {"CHROME.EXE", "chrome.exe"},
        {"\xC3\x89"
         "DITEUR",
         "\xC3\xA9"
         "diteur"},  // ÉDITEUR
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3",
         "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},                      // ΟΔΟΣ: final sigma
        {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},                  // ΣΑ: sigma not final
        {"\xC4\xB0", "i\xCC\x87"},                                 // İ: two characters
        {"\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"},  // ПРИ
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(to_lower(input), expected) << input;
    }
}

TEST(ClassificationMatcher, OrderNameTitleUnicodeAndEmptyName) {
    const std::vector<AppClassificationRow> list = {
        {"Chrome", "productive"},
        {"YouTube", "unproductive"},
        {"chrome.exe", "neutral"},
        {"\xC3\x89"
         "diteur",
         std::nullopt},
        {"", "catch-all"},
    };
    const ClassificationMatcher matcher(list);
    struct Case {
        const char* key;
        std::vector<std::string> titles;
        std::string expected;
    };
    const Case cases[] = {
        {"chrome.exe", {"YouTube - Video"}, "Chrome"},     // earlier classification wins
        {"firefox.exe", {"Inbox", "YOUTUBE"}, "YouTube"},  // matched by a later title
        {"\xC3\xA9"
         "diteur.exe",
         {"x"},
         "\xC3\x89"
         "diteur"},
        {"notepad.exe", {"x"}, ""},  // the empty name matches all others
    };
    for (const auto& c : cases) {
        const AppClassificationRow* match = matcher.match(c.key, c.titles);
        ASSERT_NE(match, nullptr) << c.key;
        EXPECT_EQ(match->process_name, c.expected) << c.key;
    }
    const std::vector<AppClassificationRow> without_catch_all(list.begin(), list.end() - 1);
    EXPECT_EQ(ClassificationMatcher(without_catch_all).match("notepad.exe", {"x"}), nullptr);
    EXPECT_EQ(ClassificationMatcher({}).match("chrome.exe", {"x"}), nullptr);
}

}  // namespace
}  // namespace tavrin::monitor
