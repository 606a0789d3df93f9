#include <gtest/gtest.h>

#include <map>

#include "task_fixture.hpp"

namespace tavrin::monitor {
namespace {

using testing::TaskFixture;

std::vector<std::pair<std::string, std::string>> header_pairs(const HttpRequest& request) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& h : request.headers) {
        pairs.emplace_back(h.name, h.value);
    }
    return pairs;
}

class TrackingTaskTest : public TaskFixture {};

TEST_F(TrackingTaskTest, RefreshAtTicksOneThirteenTwentyFiveAndFlushAtEvenTicks) {
    std::map<std::string, std::vector<int>> ticks_by_table;
    http.respond = [&](const HttpRequest& r) -> HttpResult {
        const auto table = r.url.substr(r.url.find("/rest/v1/") + 9);
        ticks_by_table[table.substr(0, table.find('?'))].push_back(tick);
        return HttpResponse{r.method == HttpMethod::Get ? 200L : 201L, "[]"};
    };
    sampler.current = ForegroundSample{"code.exe", "main.cpp"};
    run_ticks(26);
    EXPECT_EQ(ticks_by_table["app_classifications"], (std::vector<int>{1, 13, 25}));
    EXPECT_EQ(ticks_by_table["screentime_raw_logs"],
              (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26}));
}

TEST_F(TrackingTaskTest, RefreshHappensBeforeTheSampleOfItsTick) {
    http.respond = [&](const HttpRequest&) -> HttpResult {
        EXPECT_EQ(sampler.calls, 0);
        return HttpResponse{200, "[]"};
    };
    sampler.current = ForegroundSample{"a", "b"};
    run_ticks(1);
    EXPECT_EQ(sampler.calls, 1);
}

TEST_F(TrackingTaskTest, EmptyTickPairMakesNoRequestAndKeepsTheCadence) {
    run_ticks(2);  // nothing in front, not idle
    EXPECT_TRUE(raw_log_posts().empty());
    sampler.current = ForegroundSample{"a.exe", "A"};
    run_ticks(1);  // tick 3 records, tick 4 records and uploads
    EXPECT_TRUE(raw_log_posts().empty());
    run_ticks(1);
    ASSERT_EQ(raw_log_posts().size(), 1u);
    EXPECT_EQ(raw_log_posts()[0].body,
              R"([{"employee_id":"e-1","process_name":"Other / Background Apps",)"
              R"("window_title":"A","duration_seconds":10}])");
}

TEST_F(TrackingTaskTest, AcceptedUploadIsByteExactAndClearsActivity) {
    sampler.current = ForegroundSample{"code.exe", "main.cpp"};
    run_ticks(2);
    const auto posts = raw_log_posts();
    ASSERT_EQ(posts.size(), 1u);
    const HttpRequest& post = posts[0];
    EXPECT_EQ(post.method, HttpMethod::Post);
    EXPECT_EQ(post.url, "https://abc.supabase.co/rest/v1/screentime_raw_logs");
    EXPECT_EQ(header_pairs(post), (std::vector<std::pair<std::string, std::string>>{
                                      {"apikey", "KEY"},
                                      {"Authorization", "Bearer KEY"},
                                      {"Content-Type", "application/json"},
                                      {"Prefer", "return=minimal"}}));
    EXPECT_EQ(post.body, R"([{"employee_id":"e-1","process_name":"Other / Background Apps",)"
                         R"("window_title":"main.cpp","duration_seconds":10}])");
    EXPECT_TRUE(activity().empty());
    EXPECT_TRUE(sink.lines().empty());

    const HttpRequest& refresh = http.requests[0];
    EXPECT_EQ(refresh.url,
              "https://abc.supabase.co/rest/v1/app_classifications?select=process_name,category");
    EXPECT_EQ(header_pairs(refresh), (std::vector<std::pair<std::string, std::string>>{
                                         {"apikey", "KEY"}, {"Authorization", "Bearer KEY"}}));
}

TEST_F(TrackingTaskTest, RefusedUploadIsRetriedGrownUntilAccepted) {
    long next_status = 401;
    http.respond = [&](const HttpRequest& r) -> HttpResult {
        if (r.method == HttpMethod::Get) {
            return HttpResponse{200, "[]"};
        }
        return HttpResponse{next_status, R"({"message":"ignored"})"};
    };
    sampler.current = ForegroundSample{"a.exe", "First"};
    run_ticks(2);
    sampler.current = ForegroundSample{"a.exe", "Second"};
    next_status = 599;
    run_ticks(2);
    next_status = 204;
    run_ticks(2);

    EXPECT_EQ(
        sink.lines(),
        (std::vector<std::string>{
            "Supabase screentime_raw_logs returned status 401 Unauthorized. Retrying next tick...",
            "Supabase screentime_raw_logs returned status 599 <unknown status code>. Retrying "
            "next tick..."}));
    const auto posts = raw_log_posts();
    ASSERT_EQ(posts.size(), 3u);
    for (std::size_t i = 0; i < posts.size(); ++i) {
        EXPECT_NE(posts[i].body.find("\"window_title\":\"First\""), std::string::npos);
        EXPECT_NE(posts[i].body.find("\"duration_seconds\":" + std::to_string(10 * (i + 1))),
                  std::string::npos)
            << posts[i].body;
    }
    EXPECT_TRUE(activity().empty());
}

TEST_F(TrackingTaskTest, TransportFailureWritesTheNetworkLineAndKeepsTheBatch) {
    http.respond = [&](const HttpRequest& r) -> HttpResult {
        if (r.method == HttpMethod::Get) {
            return HttpResponse{200, "[]"};
        }
        return fail("error sending request (Timeout was reached) for url (" + r.url + ")");
    };
    sampler.current = ForegroundSample{"a.exe", "A"};
    run_ticks(2);
    EXPECT_EQ(sink.lines(),
              std::vector<std::string>{
                  "Network error syncing screentime_raw_logs: error sending request (Timeout was "
                  "reached) for url (https://abc.supabase.co/rest/v1/screentime_raw_logs). "
                  "Retrying next tick..."});
    EXPECT_EQ(activity().at("a.exe").seconds, 10u);
    EXPECT_TRUE(sync.pending_summaries().empty());
}

// No tick follows an upload cut off as monitoring stops: its line promises no retry.
TEST_F(TrackingTaskTest, AnUploadCutOffAtTheStopIsNotSaidToBeRetried) {
    http.respond = [&](const HttpRequest& r) -> HttpResult {
        if (r.method == HttpMethod::Get) {
            return HttpResponse{200, "[]"};
        }
        return Failure{HttpFailure("error sending request (Timeout was reached) for url (" + r.url +
                                       "): cut off as monitoring stops",
                                   true)};
    };
    sampler.current = ForegroundSample{"a.exe", "A"};
    run_ticks(2);
    EXPECT_EQ(sink.lines(),
              std::vector<std::string>{
                  "Network error syncing screentime_raw_logs: error sending request (Timeout was "
                  "reached) for url (https://abc.supabase.co/rest/v1/screentime_raw_logs): cut "
                  "off as monitoring stops. Not sent again."});
}

TEST_F(TrackingTaskTest, ClassificationListIsReplacedOnlyByAReadableAnswer) {
    std::vector<HttpResult> answers = {
        HttpResponse{200, R"([{"process_name":"Code","category":"productive"}])"},
        HttpResponse{401, R"({"message":"JWT expired"})"},
        fail("no connection"),
        HttpResponse{500, R"([{"process_name":"Mail","category":null}])"},
        HttpResponse{200, "[]"},
    };
    std::size_t next = 0;
    std::vector<std::string> names_after_refresh;
    http.respond = [&](const HttpRequest& r) -> HttpResult {
        if (r.method == HttpMethod::Get) {
            return answers.at(next++);
        }
        return HttpResponse{201, ""};
    };
    for (int refresh = 0; refresh < 5; ++refresh) {
        run_ticks(12);
        std::string names;
        for (const auto& c : sync.classifications()) {
            names += c.process_name + ";";
        }
        names_after_refresh.push_back(names);
    }
    EXPECT_EQ(names_after_refresh,
              (std::vector<std::string>{"Code;", "Code;", "Code;", "Mail;", ""}));
}

TEST_F(TrackingTaskTest, IdleTicksAreUploadedAsTheIdleRow) {
    idle.current = InputTicks{0, 301'000};
    run_ticks(2);
    ASSERT_EQ(raw_log_posts().size(), 1u);
    EXPECT_EQ(raw_log_posts()[0].body,
              R"([{"employee_id":"e-1","process_name":"Idle","window_title":"Away from keyboard",)"
              R"("duration_seconds":10}])");
}

}  // namespace
}  // namespace tavrin::monitor
