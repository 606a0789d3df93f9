#include <gtest/gtest.h>

#include "fakes.hpp"
#include "monitor/daily_summary_pass.hpp"

namespace tavrin::monitor {
namespace {

using testing::FakeHttp;

const BackendSettings kBackend{"https://abc.supabase.co", "KEY"};
constexpr std::int64_t kNoonIst = 1'765'909'800 + 12 * 3600;  // 2025-12-17 12:00 IST

RawLogBatch batch_of(std::string name, std::uint32_t seconds, std::string category = "productive") {
    return {{{"e-1", name, "title", seconds}}, {{name, category}}};
}

// What the client answers once a write's redirects reach the limit, every hop a redirect.
HttpResult redirected_past_the_limit() {
    HttpFailure failure("error sending request (Number of redirects hit maximum amount)");
    failure.too_many_redirects = true;
    return Failure{std::move(failure)};
}

class DailySummaryPass : public ::testing::Test {
  protected:
    FakeHttp http;
    PendingSummaries pending;
    // Scripted answers, in request order; requests past the script get `fallback`.
    std::vector<HttpResult> script;
    std::size_t next = 0;

    void SetUp() override {
        http.respond = [this](const HttpRequest& r) -> HttpResult {
            if (next < script.size()) {
                return script[next++];
            }
            return HttpResponse{r.method == HttpMethod::Get ? 200L : 201L, "[]"};
        };
    }

    void pass(const RawLogBatch& batch, std::int64_t now = kNoonIst) {
        run_daily_summary_pass(kBackend, "e-1", http, pending, batch, now);
    }
};

TEST_F(DailySummaryPass, UnderAMinuteSendsNothingThenWholeMinutesAreSplitOff) {
    pass(batch_of("Chrome", 50));
    EXPECT_TRUE(http.requests.empty());
    EXPECT_EQ(pending.at("Chrome").seconds, 50u);

    pass(batch_of("Chrome", 15));
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(pending.at("Chrome").seconds, 5u);
    EXPECT_NE(http.requests[1].body.find("\"total_minutes\":1,"), std::string::npos);

    pass(batch_of("Chrome", 120));
    EXPECT_EQ(pending.at("Chrome").seconds, 5u);
    EXPECT_NE(http.requests[3].body.find("\"total_minutes\":2,"), std::string::npos);
}

TEST_F(DailySummaryPass, FirstMinuteInsertsLaterMinutesUpdateTheFirstRowFound) {
    script = {HttpResponse{200, "[]"}, HttpResponse{201, ""},
              HttpResponse{200, R"([{"id":42,"total_minutes":3},{"id":43,"total_minutes":90}])"},
              HttpResponse{204, ""}};
    pass(batch_of("Other / Background Apps", 60, "neutral"));
    pass(batch_of("Other / Background Apps", 125, "neutral"));
    ASSERT_EQ(http.requests.size(), 4u);

    const HttpRequest& lookup = http.requests[0];
    EXPECT_EQ(lookup.method, HttpMethod::Get);
    EXPECT_EQ(lookup.url,
              "https://abc.supabase.co/rest/v1/screentime_daily_summary?employee_id=eq.e-1"
              "&app_name=eq.Other%20%2F%20Background%20Apps&date=eq.2025-12-17"
              "&select=id,total_minutes");
    ASSERT_EQ(lookup.headers.size(), 2u);
    EXPECT_EQ(lookup.headers[1].value, "Bearer KEY");

    const HttpRequest& insert = http.requests[1];
    EXPECT_EQ(insert.method, HttpMethod::Post);
    EXPECT_EQ(insert.url, "https://abc.supabase.co/rest/v1/screentime_daily_summary");
    ASSERT_EQ(insert.headers.size(), 4u);
    EXPECT_EQ(insert.headers[2].name, "Content-Type");
    EXPECT_EQ(insert.headers[3].name + ": " + insert.headers[3].value, "Prefer: return=minimal");
    EXPECT_EQ(insert.body,
              R"([{"employee_id":"e-1","app_name":"Other / Background Apps","category":"neutral",)"
              R"("total_minutes":1,"date":"2025-12-17"}])");

    const HttpRequest& update = http.requests[3];
    EXPECT_EQ(update.method, HttpMethod::Patch);
    EXPECT_EQ(update.url, "https://abc.supabase.co/rest/v1/screentime_daily_summary?id=eq.42");
    ASSERT_EQ(update.headers.size(), 3u);
    EXPECT_EQ(update.headers[2].value, "application/json");
    EXPECT_EQ(update.body, R"({"total_minutes":5})");
    EXPECT_EQ(pending.at("Other / Background Apps").seconds, 5u);
}

TEST_F(DailySummaryPass, NegativeIdIsWrittenWithItsSign) {
    script = {HttpResponse{200, R"([[-7,1]])"}};
    pass(batch_of("Idle", 60, "neutral"));
    EXPECT_EQ(http.requests.at(1).url,
              "https://abc.supabase.co/rest/v1/screentime_daily_summary?id=eq.-7");
}

TEST_F(DailySummaryPass, LookupQueryValuesArePercentEncoded) {
    run_daily_summary_pass(kBackend, "ana & bo/\xC3\xA9", http, pending,
                           {{{"x", "Caf\xC3\xA9 & Co", "t", 60}}, {{"Caf\xC3\xA9 & Co", "social"}}},
                           kNoonIst);
    ASSERT_FALSE(http.requests.empty());
    EXPECT_EQ(http.requests[0].url,
              "https://abc.supabase.co/rest/v1/screentime_daily_summary?employee_id=eq."
              "ana%20%26%20bo%2F%C3%A9&app_name=eq.Caf%C3%A9%20%26%20Co&date=eq.2025-12-17"
              "&select=id,total_minutes");
}

TEST_F(DailySummaryPass, DateChangesAtEighteenThirtyUtc) {
    const std::int64_t dec16_182959_utc = 1'765'909'799;
    pass(batch_of("A", 60), dec16_182959_utc);
    pass(batch_of("A", 60), dec16_182959_utc + 1);
    run_daily_summary_pass(kBackend, "e-1", http, pending, batch_of("A", 60), -86'400);
    std::vector<std::string> dates;
    for (const auto& r : http.with_url_containing("&date=eq.")) {
        dates.push_back(r.url.substr(r.url.find("&date=eq.") + 9, 10));
    }
    EXPECT_EQ(dates, (std::vector<std::string>{"2025-12-16", "2025-12-17", "1970-01-01"}));
}

TEST_F(DailySummaryPass, ErrorStatusWithRowsIsStillUsedAsTheLookupAnswer) {
    script = {HttpResponse{500, R"([{"id":9,"total_minutes":1}])"}};
    pass(batch_of("A", 60));
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(http.requests[1].method, HttpMethod::Patch);
}

// Minutes go back to the carry when nothing can have been written, and stay out of it when
// the write may have been applied (no answer, or a gateway that could not tell).
TEST_F(DailySummaryPass, FailedStepsReturnOrKeepMinutes) {
    struct Case {
        const char* name;
        std::vector<HttpResult> script;
        std::uint32_t carry_after;
    };
    const std::vector<Case> cases = {
        {"lookup transport failure", {fail("reset")}, 65},
        {"unreadable lookup", {HttpResponse{401, R"({"message":"JWT expired"})"}}, 65},
        {"lookup with fractional id", {HttpResponse{200, R"([{"id":1.5,"total_minutes":1}])"}}, 65},
        {"insert refused", {HttpResponse{200, "[]"}, HttpResponse{409, "{}"}}, 65},
        {"update refused", {HttpResponse{200, "[[1,2]]"}, HttpResponse{500, ""}}, 65},
        {"update unavailable", {HttpResponse{200, "[[1,2]]"}, HttpResponse{503, ""}}, 65},
        {"insert redirected", {HttpResponse{200, "[]"}, HttpResponse{302, ""}}, 65},
        {"update redirected past the limit",
         {HttpResponse{200, "[[1,2]]"}, redirected_past_the_limit()},
         65},
        {"insert through a bad gateway", {HttpResponse{200, "[]"}, HttpResponse{502, ""}}, 5},
        {"update through a gateway that timed out",
         {HttpResponse{200, "[[1,2]]"}, HttpResponse{504, ""}},
         5},
        {"insert transport failure", {HttpResponse{200, "[]"}, fail("reset")}, 5},
        {"update transport failure", {HttpResponse{200, "[[1,2]]"}, fail("reset")}, 5},
        {"insert accepted", {HttpResponse{200, "[]"}, HttpResponse{201, ""}}, 5},
    };
    for (const auto& c : cases) {
        pending.clear();
        next = 0;
        script = c.script;
        pass(batch_of("A", 65));
        EXPECT_EQ(pending.at("A").seconds, c.carry_after) << c.name;
    }
}

TEST_F(DailySummaryPass, ReturnedMinutesAreWrittenOnceByALaterPass) {
    script = {fail("reset")};
    pass(batch_of("A", 60));
    pass(batch_of("A", 5));
    ASSERT_EQ(http.requests.size(), 3u);
    EXPECT_NE(http.requests[2].body.find("\"total_minutes\":1,"), std::string::npos);
    EXPECT_EQ(pending.at("A").seconds, 5u);
}

}  // namespace
}  // namespace tavrin::monitor
