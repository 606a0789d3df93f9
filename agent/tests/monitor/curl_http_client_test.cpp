#include <gtest/gtest.h>

#include <cstdlib>

#include "fakes.hpp"
#include "loopback_server.hpp"
#include "monitor/backend_requests.hpp"
#include "monitor/curl_http_client.hpp"
#include "monitor/http_init.hpp"
#include "task_fixture.hpp"

namespace tavrin::monitor {
namespace {

using namespace std::chrono_literals;
using testing::CapturedRequest;
using testing::LoopbackServer;
using testing::Reply;
using Headers = std::vector<std::pair<std::string, std::string>>;

class CurlHttpClientTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            unsetenv(name);
        }
        init_http_once();
    }

    static Reply answer(int status, std::string body = "", std::string reason = "Whatever") {
        Reply reply;
        reply.status = status;
        reply.reason = std::move(reason);
        reply.body = std::move(body);
        return reply;
    }

    static std::string host(const LoopbackServer& server) {
        return server.base_url().substr(std::string("http://").size());
    }
};

TEST_F(CurlHttpClientTest, GetSendsTheHeadersInOrderAndReadsTheBody) {
    LoopbackServer server([](const CapturedRequest&) { return answer(200, R"([{"a":1}])"); });
    auto client = make_curl_http_client();
    const BackendSettings backend{server.base_url(), "KEY"};
    auto response = client->send(classification_list_request(backend));
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, R"([{"a":1}])");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/rest/v1/app_classifications?select=process_name,category");
    EXPECT_EQ(requests[0].headers, (Headers{{"Host", host(server)},
                                            {"apikey", "KEY"},
                                            {"Authorization", "Bearer KEY"},
                                            {"Accept", "*/*"}}));
    EXPECT_TRUE(requests[0].body.empty());
}

TEST_F(CurlHttpClientTest, PostAndPatchSendTheBodyBytesWithoutExpectContinue) {
    LoopbackServer server([](const CapturedRequest&) { return answer(201); });
    auto client = make_curl_http_client();
    const BackendSettings backend{server.base_url(), "KEY"};
    // Large enough that libcurl would otherwise ask for "100-continue".
    std::string big_title(2 * 1024 * 1024, 'x');
    const std::string batch = R"([{"employee_id":"e","process_name":"P","window_title":")" +
                              big_title + "\xC3\xA9" + R"(","duration_seconds":5}])";
    ASSERT_TRUE(client->send(raw_log_insert_request(backend, batch)).ok());
    ASSERT_TRUE(
        client->send(daily_summary_update_request(backend, 42, R"({"total_minutes":3})")).ok());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/rest/v1/screentime_raw_logs");
    EXPECT_EQ(requests[0].headers, (Headers{{"Host", host(server)},
                                            {"apikey", "KEY"},
                                            {"Authorization", "Bearer KEY"},
                                            {"Content-Type", "application/json"},
                                            {"Prefer", "return=minimal"},
                                            {"Accept", "*/*"},
                                            {"Content-Length", std::to_string(batch.size())}}));
    EXPECT_EQ(requests[0].body, batch);

    EXPECT_EQ(requests[1].method, "PATCH");
    EXPECT_EQ(requests[1].target, "/rest/v1/screentime_daily_summary?id=eq.42");
    EXPECT_EQ(requests[1].headers, (Headers{{"Host", host(server)},
                                            {"apikey", "KEY"},
                                            {"Authorization", "Bearer KEY"},
                                            {"Content-Type", "application/json"},
                                            {"Accept", "*/*"},
                                            {"Content-Length", "19"}}));
    EXPECT_EQ(requests[1].body, R"({"total_minutes":3})");
}

TEST_F(CurlHttpClientTest, AnyStatusIsAnAnswerAndConnectionsAreReused) {
    int next = 0;
    const int statuses[] = {401, 599, 500, 204};
    LoopbackServer server([&](const CapturedRequest&) { return answer(statuses[next++], "{}"); });
    auto client = make_curl_http_client();
    for (int expected : statuses) {
        auto response = client->send({HttpMethod::Get, server.base_url() + "/x", {}, {}});
        ASSERT_TRUE(response.ok()) << response.error();
        EXPECT_EQ(response->status, expected);
    }
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(CurlHttpClientTest, RedirectsAreFollowedUpToTen) {
    LoopbackServer server([](const CapturedRequest& r) {
        if (r.target == "/final") {
            return answer(204);
        }
        Reply reply = answer(302);
        const int hop = r.target.starts_with("/hop/") ? std::stoi(r.target.substr(5)) : 0;
        const int limit = r.target.find("loop") != std::string::npos ? 100 : 3;
        reply.headers = {{"Location", hop + 1 < limit ? "/hop/" + std::to_string(hop + 1) +
                                                            (limit == 100 ? "?loop" : "")
                                                      : "/final"}};
        return reply;
    });
    auto client = make_curl_http_client();
    auto followed = client->send({HttpMethod::Get, server.base_url() + "/start", {}, {}});
    ASSERT_TRUE(followed.ok()) << followed.error();
    EXPECT_EQ(followed->status, 204);

    const std::string url = server.base_url() + "/hop/0?loop";
    auto looping = client->send({HttpMethod::Get, url, {}, {}});
    ASSERT_FALSE(looping.ok());
    EXPECT_NE(looping.error().find("for url (" + url + ")"), std::string::npos) << looping.error();
    EXPECT_EQ(server.requests().size(), 4u + 11u) << "the first request and ten redirects";
}

TEST_F(CurlHttpClientTest, DroppedRefusedAndStalledConnectionsAreTransportFailures) {
    LoopbackServer server([](const CapturedRequest& r) {
        Reply reply;
        reply.kind = r.target == "/drop" ? Reply::Kind::Drop : Reply::Kind::Stall;
        return reply;
    });
    auto client = make_curl_http_client({30s, 1s});
    for (const std::string path : {"/drop", "/stall"}) {
        const std::string url = server.base_url() + path;
        auto response = client->send({HttpMethod::Post, url, {}, "[]"});
        ASSERT_FALSE(response.ok()) << path;
        EXPECT_TRUE(response.error().starts_with("error sending request (")) << response.error();
        EXPECT_NE(response.error().find("for url (" + url + ")"), std::string::npos)
            << response.error();
    }

    // A port with nobody listening: take one from a server that is gone.
    std::string closed_url;
    {
        LoopbackServer gone([](const CapturedRequest&) { return answer(200); });
        closed_url = gone.base_url() + "/rest/v1/screentime_raw_logs";
    }
    auto refused = client->send({HttpMethod::Get, closed_url, {}, {}});
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find(closed_url), std::string::npos) << refused.error();
}

// The real client inside the task: a stalled upload is reported and the batch goes out again.
TEST_F(CurlHttpClientTest, StalledUploadIsRetriedWithTheGrownBatch) {
    std::atomic<int> posts{0};
    LoopbackServer server([&](const CapturedRequest& r) {
        if (r.method == "GET") {
            return answer(200, "[]");
        }
        if (posts++ == 0) {
            Reply stall;
            stall.kind = Reply::Kind::Stall;
            return stall;
        }
        return answer(201);
    });
    auto client = make_curl_http_client({30s, 1s});
    testing::FakeSampler sampler;
    sampler.current = ForegroundSample{"a.exe", "A"};
    testing::FakeIdle idle;
    testing::FakeWallClock clock;
    testing::RecordingSink sink;
    ActivityLedger ledger;
    BackendSync sync("e-1", {server.base_url(), "KEY"}, ledger, {*client, clock, sink});
    testing::InlineJobs jobs(sync);
    TrackingTask task(ledger, jobs, {sampler, idle});
    for (int i = 0; i < 4; ++i) {
        task.on_tick();
    }
    const auto lines = sink.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string url = server.base_url() + "/rest/v1/screentime_raw_logs";
    EXPECT_TRUE(lines[0].starts_with("Network error syncing screentime_raw_logs: error sending "))
        << lines[0];
    EXPECT_NE(lines[0].find("for url (" + url + ")"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(". Retrying next tick...")) << lines[0];

    std::vector<std::string> bodies;
    for (const auto& r : server.requests()) {
        if (r.method == "POST") {
            bodies.push_back(r.body);
        }
    }
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_NE(bodies[1].find("\"duration_seconds\":20"), std::string::npos) << bodies[1];
    EXPECT_TRUE(ledger.empty());
}

}  // namespace
}  // namespace tavrin::monitor
