#include <gtest/gtest.h>

#include <cstdlib>

#include "direct_http.hpp"
#include "fakes.hpp"
#include "loopback_server.hpp"
#include "monitor/backend_requests.hpp"
#include "monitor/curl_http_client.hpp"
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
    static void SetUpTestSuite() { testing::init_http_without_proxies(); }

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

// libcurl on its own sends a request again when a reused connection closes without an answer;
// a server that stored the write before it closed would then store it twice.
TEST_F(CurlHttpClientTest, AWriteReachesTheWireOncePerAttempt) {
    LoopbackServer server([](const CapturedRequest& r) {
        if (r.method == "GET") {
            return answer(200, "[]");
        }
        Reply stored_then_dropped;
        stored_then_dropped.kind = Reply::Kind::Drop;
        return stored_then_dropped;
    });
    auto client = make_curl_http_client();
    const BackendSettings backend{server.base_url(), "KEY"};
    const HttpRequest writes[] = {raw_log_insert_request(backend, "[]"),
                                  daily_summary_update_request(backend, 7, "{}")};
    for (const HttpRequest& write : writes) {
        // A read first leaves a connection to reuse.
        ASSERT_TRUE(client->send(classification_list_request(backend)).ok());
        EXPECT_FALSE(client->send(write).ok());
    }
    std::vector<std::string> methods;
    for (const auto& r : server.requests()) {
        methods.push_back(r.method);
    }
    EXPECT_EQ(methods, (std::vector<std::string>{"GET", "POST", "GET", "PATCH"}));
}

// Where a redirected write goes on: the method and whether the body goes along.
TEST_F(CurlHttpClientTest, RedirectedWritesTakeTheMethodTheStatusCallsFor) {
    LoopbackServer server([](const CapturedRequest& r) {
        if (r.target.starts_with("/moved/")) {
            Reply reply = answer(std::stoi(r.target.substr(7)));
            reply.headers = {{"Location", "/landed"}};
            return reply;
        }
        return answer(204);
    });
    auto client = make_curl_http_client();
    struct Case {
        HttpMethod method;
        int status;
        const char* landed_method;
        bool landed_with_body;
    };
    const Case cases[] = {
        {HttpMethod::Patch, 303, "GET", false},  {HttpMethod::Patch, 307, "PATCH", true},
        {HttpMethod::Patch, 308, "PATCH", true}, {HttpMethod::Patch, 301, "PATCH", true},
        {HttpMethod::Post, 303, "GET", false},   {HttpMethod::Post, 302, "GET", false},
        {HttpMethod::Post, 307, "POST", true},   {HttpMethod::Post, 308, "POST", true},
    };
    std::size_t seen = 0;
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.status) + " " + c.landed_method;
        auto response = client->send({c.method,
                                      server.base_url() + "/moved/" + std::to_string(c.status),
                                      {{"Content-Type", "application/json"}},
                                      R"({"total_minutes":3})"});
        ASSERT_TRUE(response.ok()) << label << ": " << response.error();
        EXPECT_EQ(response->status, 204) << label;
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), seen + 2) << label;
        const CapturedRequest& landed = requests.back();
        seen = requests.size();
        EXPECT_EQ(landed.target, "/landed") << label;
        EXPECT_EQ(landed.method, c.landed_method) << label;
        EXPECT_EQ(landed.body, c.landed_with_body ? R"({"total_minutes":3})" : "") << label;
    }
}

TEST_F(CurlHttpClientTest, RedirectedWritesKeepCredentialsForTheirOwnHostAndStopAfterTen) {
    LoopbackServer elsewhere([](const CapturedRequest&) { return answer(201); });
    LoopbackServer server([&](const CapturedRequest& r) {
        Reply reply = answer(307);
        if (r.target == "/same") {
            reply.headers = {{"Location", "/away"}};
        } else if (r.target == "/away") {
            reply.headers = {{"Location", elsewhere.base_url() + "/landed"}};
        } else {
            reply.headers = {{"Location", r.target + "x"}};  // endless
        }
        return reply;
    });
    auto client = make_curl_http_client();
    const std::vector<HttpHeader> headers = {{"apikey", "KEY"}, {"Authorization", "Bearer KEY"}};
    auto moved = client->send({HttpMethod::Post, server.base_url() + "/same", headers, "[]"});
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(moved->status, 201);
    const auto on_server = server.requests();
    ASSERT_EQ(on_server.size(), 2u);
    EXPECT_EQ(on_server[1].headers[2],
              (std::pair<std::string, std::string>{"Authorization", "Bearer KEY"}));
    const auto landed = elsewhere.requests();
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_EQ(landed[0].body, "[]");
    EXPECT_EQ(landed[0].headers[1], (std::pair<std::string, std::string>{"apikey", "KEY"}));
    for (const auto& [name, value] : landed[0].headers) {
        EXPECT_NE(name, "Authorization") << "the key's bearer form stays with its own host";
    }

    const std::string url = server.base_url() + "/loop";
    auto looping = client->send({HttpMethod::Patch, url, headers, "{}"});
    ASSERT_FALSE(looping.ok());
    EXPECT_NE(looping.error().find("for url (" + url + ")"), std::string::npos) << looping.error();
    EXPECT_EQ(server.requests().size(), 2u + 11u) << "the first request and ten redirects";
}

// A final answer outside 200 to 299, of any class, is a refusal: the status line, and the batch
// stays for the next flush.
TEST_F(CurlHttpClientTest, AnyFinalStatusOutside2xxKeepsTheBatch) {
    struct Case {
        int status;
        const char* reason;
        const char* line;
    };
    const Case cases[] = {
        {300, "Multiple Choices", "300 Multiple Choices"},
        {302, "Found", "302 Found"},
        {304, "Not Modified", "304 Not Modified"},
        {308, "Permanent Redirect", "308 Permanent Redirect"},
        {404, "Not Found", "404 Not Found"},
        {500, "Internal Server Error", "500 Internal Server Error"},
        {299, "Whatever", nullptr},
    };
    for (const Case& c : cases) {
        LoopbackServer server([&](const CapturedRequest& r) {
            return r.method == "GET" ? answer(200, "[]") : answer(c.status, "", c.reason);
        });
        auto client = make_curl_http_client();
        testing::FakeWallClock clock;
        testing::RecordingSink sink;
        ActivityLedger ledger;
        BackendSync sync("e-1", {server.base_url(), "KEY"}, ledger, {*client, clock, sink});
        ledger.record("a.exe", "A");
        sync.flush();
        if (c.line == nullptr) {
            EXPECT_TRUE(sink.lines().empty()) << c.status;
            EXPECT_TRUE(ledger.empty()) << c.status;
            continue;
        }
        EXPECT_EQ(sink.lines(),
                  std::vector<std::string>{std::string("Supabase screentime_raw_logs returned "
                                                       "status ") +
                                           c.line + ". Retrying next tick..."});
        EXPECT_EQ(ledger.unaccepted().at("a.exe").seconds, 5u) << c.status;
    }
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
