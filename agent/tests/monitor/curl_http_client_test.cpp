#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "direct_http.hpp"
#include "fakes.hpp"
#include "loopback_server.hpp"
#include "monitor/backend_requests.hpp"
#include "monitor/curl_http_client.hpp"
#include "monitor/daily_summary_pass.hpp"
#include "monitor/status_lines.hpp"
#include "monitor/url_origin.hpp"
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

    // Behind a portal at `base_url` that answers `status`: nothing is taken as stored (the status
    // line, the batch kept, the summary minutes back in the carry, no classification list); once
    // the portal is gone (`portal` cleared), everything recorded is stored.
    static void expect_nothing_lost_behind_a_portal(const std::string& base_url, int status,
                                                    std::atomic<bool>& portal,
                                                    const std::atomic<int>& stored_seconds) {
        const std::string label = std::to_string(status);
        auto client = make_curl_http_client();
        testing::FakeWallClock clock;
        testing::RecordingSink sink;
        ActivityLedger ledger;
        BackendSync sync("e-1", {base_url, "KEY"}, ledger, {*client, clock, sink});
        sync.refresh_classifications();
        EXPECT_TRUE(sync.classifications().empty()) << label;
        for (int i = 0; i < 6; ++i) {
            ledger.record("a.exe", "A");
        }
        sync.flush();
        EXPECT_EQ(sink.lines(),
                  std::vector<std::string>{"Supabase screentime_raw_logs returned status " +
                                           status_with_reason(status) + ". Retrying next tick..."})
            << label;
        EXPECT_EQ(ledger.unaccepted()["a.exe"].seconds, 30u) << label;

        PendingSummaries carry;
        const RawLogBatch minute{{{"e-1", "A", "t", 65}}, {{"A", "productive"}}};
        run_daily_summary_pass({base_url, "KEY"}, "e-1", *client, carry, minute, 0);
        EXPECT_EQ(carry["A"].seconds, 65u) << label << ": the summary write was not stored";

        portal = false;
        sync.flush();
        EXPECT_EQ(stored_seconds, 30) << label;
        EXPECT_TRUE(ledger.empty()) << label;
    }
};

TEST_F(CurlHttpClientTest, GetSendsTheHeadersInOrderAndReadsTheBody) {
    LoopbackServer server([](const CapturedRequest&) { return answer(200, R"([{"a":1}])"); });
    auto client = make_curl_http_client();
    const BackendSettings backend{server.base_url(), "KEY"};
    auto response = client->send(classification_list_request(backend));
    ASSERT_TRUE(response.ok()) << response.error().description;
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
        ASSERT_TRUE(response.ok()) << response.error().description;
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
    ASSERT_TRUE(followed.ok()) << followed.error().description;
    EXPECT_EQ(followed->status, 204);

    const std::string url = server.base_url() + "/hop/0?loop";
    auto looping = client->send({HttpMethod::Get, url, {}, {}});
    ASSERT_FALSE(looping.ok());
    EXPECT_NE(looping.error().description.find("for url (" + url + ")"), std::string::npos)
        << looping.error().description;
    EXPECT_EQ(server.requests().size(), 4u + 11u) << "the first request and ten redirects";
}

TEST_F(CurlHttpClientTest, DroppedRefusedAndStalledConnectionsAreTransportFailures) {
    // Gives up on a stalled request well after the client should have.
    LoopbackServer server(
        [](const CapturedRequest& r) {
            Reply reply;
            reply.kind = r.target == "/drop" ? Reply::Kind::Drop : Reply::Kind::Stall;
            return reply;
        },
        8s);
    auto client = make_curl_http_client({.low_speed_time = 1s, .ceiling = 1s});
    for (const HttpMethod method : {HttpMethod::Post, HttpMethod::Get}) {
        for (const std::string path : {"/drop", "/stall"}) {
            const std::string url = server.base_url() + path;
            auto response = client->send({method, url, {}, "[]"});
            ASSERT_FALSE(response.ok()) << path;
            EXPECT_TRUE(response.error().description.starts_with("error sending request ("))
                << response.error().description;
            EXPECT_NE(response.error().description.find("for url (" + url + ")"), std::string::npos)
                << response.error().description;
            if (path == "/stall") {
                EXPECT_TRUE(response.error().description.starts_with(
                    "error sending request (Timeout was reached)"))
                    << response.error().description;
            }
        }
    }

    // A port with nobody listening: take one from a server that is gone.
    std::string closed_url;
    {
        LoopbackServer gone([](const CapturedRequest&) { return answer(200); });
        closed_url = gone.base_url() + "/rest/v1/screentime_raw_logs";
    }
    auto refused = client->send({HttpMethod::Get, closed_url, {}, {}});
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().description.find(closed_url), std::string::npos)
        << refused.error().description;
}

// A read whose body is trickled at 3 bytes/s never trips the stall limit; the ceiling ends it,
// well before the server gives up and closes the connection (which would fail it otherwise).
TEST_F(CurlHttpClientTest, AReadTrickledPastTheStallLimitEndsAtTheCeiling) {
    LoopbackServer server(
        [](const CapturedRequest&) {
            Reply reply = answer(200, std::string(300, ' '));
            reply.kind = Reply::Kind::TrickleBody;
            return reply;
        },
        8s);
    auto client = make_curl_http_client({.low_speed_time = 1s, .ceiling = 2s});
    const BackendSettings backend{server.base_url(), "KEY"};
    auto response = client->send(classification_list_request(backend));
    ASSERT_FALSE(response.ok());
    EXPECT_TRUE(response.error().description.starts_with(
        "error sending request (Timeout was reached) for url (" + server.base_url() +
        "/rest/v1/app_classifications?select=process_name,category): Operation timed out"))
        << response.error().description;
    EXPECT_FALSE(response.error().cut_off_at_stop);
}

// The ceiling bounds a request with all the redirects it follows, not each hop on its own: five
// hops that each answer within it still end at it.
TEST_F(CurlHttpClientTest, TheCeilingCoversEveryHopOfARequest) {
    LoopbackServer server([](const CapturedRequest& r) {
        std::this_thread::sleep_for(800ms);
        const int hop = std::stoi(r.target.substr(1));
        Reply reply = answer(hop < 5 ? 307 : 201);
        std::string next = "/";
        next += std::to_string(hop + 1);
        reply.headers = {{"Location", next}};
        return reply;
    });
    auto client = make_curl_http_client({.ceiling = 2s});
    auto response = client->send({HttpMethod::Get, server.base_url() + "/1", {}, {}});
    ASSERT_FALSE(response.ok()) << response->status;
    EXPECT_TRUE(response.error().description.starts_with(
        "error sending request (Timeout was reached) for url (" + server.base_url() + "/1)"))
        << response.error().description;
    EXPECT_LT(server.requests().size(), 5u);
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

// A write goes on only where its redirect keeps the method and the body; a redirect that would
// turn it into a GET is its final answer.
TEST_F(CurlHttpClientTest, RedirectedWritesGoOnOnlyWithTheirOwnMethod) {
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
        const char* landed_method;  // nullptr: not followed
    };
    const Case cases[] = {
        {HttpMethod::Patch, 303, nullptr}, {HttpMethod::Patch, 307, "PATCH"},
        {HttpMethod::Patch, 308, "PATCH"}, {HttpMethod::Patch, 301, "PATCH"},
        {HttpMethod::Patch, 302, "PATCH"}, {HttpMethod::Post, 303, nullptr},
        {HttpMethod::Post, 302, nullptr},  {HttpMethod::Post, 301, nullptr},
        {HttpMethod::Post, 307, "POST"},   {HttpMethod::Post, 308, "POST"},
    };
    std::size_t seen = 0;
    for (const Case& c : cases) {
        const std::string label =
            std::to_string(c.status) + " " + (c.method == HttpMethod::Post ? "POST" : "PATCH");
        auto response = client->send({c.method,
                                      server.base_url() + "/moved/" + std::to_string(c.status),
                                      {{"Content-Type", "application/json"}},
                                      R"({"total_minutes":3})"});
        ASSERT_TRUE(response.ok()) << label << ": " << response.error().description;
        const auto requests = server.requests();
        if (c.landed_method == nullptr) {
            EXPECT_EQ(response->status, c.status) << label;
            EXPECT_EQ(requests.size(), seen + 1) << label;
            seen = requests.size();
            continue;
        }
        EXPECT_EQ(response->status, 204) << label;
        ASSERT_EQ(requests.size(), seen + 2) << label;
        const CapturedRequest& landed = requests.back();
        seen = requests.size();
        EXPECT_EQ(landed.target, "/landed") << label;
        EXPECT_EQ(landed.method, c.landed_method) << label;
        EXPECT_EQ(landed.body, R"({"total_minutes":3})") << label;
    }
}

// A guest network's sign-in portal answers every write with a redirect to its page, which
// answers 200. Nothing was stored: the batch stays with the status line, the summary minutes
// stay in the carry, and once the portal is gone everything recorded is stored.
TEST_F(CurlHttpClientTest, ACaptivePortalStoresNothingAndLosesNothing) {
    for (const int redirect : {301, 302, 303}) {
        std::atomic<bool> portal{true};
        std::atomic<int> stored_seconds{0};
        LoopbackServer server([&](const CapturedRequest& r) {
            if (r.target == "/portal") {
                return answer(200, "<html>Sign in to the guest network</html>", "OK");
            }
            if (r.method != "GET" && portal) {
                Reply reply = answer(redirect, "", status_with_reason(redirect).substr(4));
                reply.headers = {{"Location", "/portal"}};
                return reply;
            }
            if (r.target == "/rest/v1/screentime_raw_logs") {
                const auto at = r.body.find("\"duration_seconds\":");
                stored_seconds += std::stoi(r.body.substr(at + 19));
            }
            return r.method == "GET" ? answer(200, "[]") : answer(201);
        });
        expect_nothing_lost_behind_a_portal(server.base_url(), redirect, portal, stored_seconds);
    }
}

TEST_F(CurlHttpClientTest, RedirectedWritesKeepTheirHeadersAndStopAfterTen) {
    LoopbackServer server([&](const CapturedRequest& r) {
        if (r.target == "/landed") {
            return answer(201);
        }
        Reply reply = answer(307);
        reply.headers = {{"Location", r.target == "/same" ? "/landed" : r.target + "x"}};
        return reply;
    });
    auto client = make_curl_http_client();
    const std::vector<HttpHeader> headers = {{"apikey", "KEY"}, {"Authorization", "Bearer KEY"}};
    auto moved = client->send({HttpMethod::Post, server.base_url() + "/same", headers, "[]"});
    ASSERT_TRUE(moved.ok()) << moved.error().description;
    EXPECT_EQ(moved->status, 201);
    const auto on_server = server.requests();
    ASSERT_EQ(on_server.size(), 2u);
    EXPECT_EQ(on_server[1].body, "[]");
    EXPECT_EQ(on_server[1].headers[1], (std::pair<std::string, std::string>{"apikey", "KEY"}));
    EXPECT_EQ(on_server[1].headers[2],
              (std::pair<std::string, std::string>{"Authorization", "Bearer KEY"}));

    const std::string url = server.base_url() + "/loop";
    auto looping = client->send({HttpMethod::Patch, url, headers, "{}"});
    ASSERT_FALSE(looping.ok());
    EXPECT_NE(looping.error().description.find("for url (" + url + ")"), std::string::npos)
        << looping.error().description;
    EXPECT_EQ(server.requests().size(), 2u + 11u) << "the first request and ten redirects";
}

// Two spellings of one origin compare equal: the scheme's default port written out or left
// out, and the scheme and host in any case. Another port, host or scheme is another origin.
TEST(UrlOrigin, TheDefaultPortIsFilledInAndCaseDoesNotCount) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"http://backend.example:80/x", "http://backend.example/", true},
        {"https://backend.example/rest", "https://backend.example:443/", true},
        {"http://Backend.EXAMPLE/x", "http://backend.example/y", true},
        {"HTTPS://BACKEND.example:443", "https://backend.example", true},
        {"http://backend.example:8080/", "http://backend.example/", false},
        {"http://backend.example:443/", "https://backend.example/", false},
        {"http://backend.example/", "http://other.example/", false},
    };
    for (const Case& c : cases) {
        const auto a = url_origin(c.a);
        const auto b = url_origin(c.b);
        ASSERT_TRUE(a && b) << c.a << " and " << c.b;
        EXPECT_EQ(*a == *b, c.same) << c.a << " and " << c.b << ": " << *a << " and " << *b;
    }
    EXPECT_EQ(url_origin("not a url"), std::nullopt);
}

// A summary write whose every hop is answered with a redirect, until the limit, was applied
// nowhere: its minutes stay in the carry for the next pass, for the insert and the update alike.
TEST_F(CurlHttpClientTest, ASummaryWriteRedirectedPastTheLimitKeepsItsMinutes) {
    struct Case {
        const char* lookup_answer;
        int redirect;
    };
    for (const Case c :
         {Case{"[]", 307}, Case{"[]", 308}, Case{R"([{"id":7,"total_minutes":2}])", 301},
          Case{R"([{"id":7,"total_minutes":2}])", 308}}) {
        const std::string label =
            std::string(c.lookup_answer) + " then " + std::to_string(c.redirect);
        LoopbackServer server([&](const CapturedRequest& r) {
            if (r.method == "GET") {
                return answer(200, c.lookup_answer, "OK");
            }
            Reply reply = answer(c.redirect);
            reply.headers = {{"Location", r.target + "x"}};
            return reply;
        });
        auto client = make_curl_http_client();
        PendingSummaries carry;
        const RawLogBatch minute{{{"e-1", "A", "t", 65}}, {{"A", "productive"}}};
        run_daily_summary_pass({server.base_url(), "KEY"}, "e-1", *client, carry, minute, 0);
        EXPECT_EQ(server.requests().size(), 1u + 11u)
            << label << ": the lookup, the write, ten hops";
        EXPECT_EQ(carry["A"].seconds, 65u) << label;
    }
}

// The backend never moves a request to another origin (scheme, host and port): a redirect there
// is the request's answer, for reads and writes alike, and the other origin gets nothing. The
// same server under another host name, or under https, is another origin too.
TEST_F(CurlHttpClientTest, ARedirectToAnotherOriginIsTheAnswerAndNothingGoesThere) {
    LoopbackServer elsewhere([](const CapturedRequest&) { return answer(200, "[]", "OK"); });
    std::string location;
    LoopbackServer server([&](const CapturedRequest& r) {
        if (r.target == "/landed") {
            return answer(201, "[]");
        }
        Reply reply = answer(std::stoi(r.target.substr(1)));
        reply.headers = {{"Location", location}};
        return reply;
    });
    const std::string port = server.base_url().substr(server.base_url().rfind(':'));
    const std::string other_port = elsewhere.base_url() + "/landed";
    const std::string other_host = "http://localhost" + port + "/landed";
    const std::string other_scheme = "https://127.0.0.1" + port + "/landed";
    const std::string same_origin = "HTTP://127.0.0.1" + port + "/landed";
    struct Case {
        HttpMethod method;
        int status;
        const std::string& location;
        bool followed;
    };
    const Case cases[] = {
        {HttpMethod::Post, 307, other_port, false},   {HttpMethod::Post, 308, other_port, false},
        {HttpMethod::Patch, 301, other_port, false},  {HttpMethod::Patch, 302, other_port, false},
        {HttpMethod::Patch, 307, other_host, false},  {HttpMethod::Get, 302, other_port, false},
        {HttpMethod::Get, 307, other_host, false},    {HttpMethod::Get, 301, other_scheme, false},
        {HttpMethod::Post, 308, other_scheme, false}, {HttpMethod::Get, 303, same_origin, true},
        {HttpMethod::Post, 307, same_origin, true},
    };
    auto client = make_curl_http_client();
    const std::vector<HttpHeader> headers = {{"apikey", "KEY"}, {"Authorization", "Bearer KEY"}};
    std::size_t seen = 0;
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.status) + " to " + c.location;
        location = c.location;
        auto response = client->send({c.method, server.base_url() + "/" + std::to_string(c.status),
                                      headers, c.method == HttpMethod::Get ? "" : R"([{"s":5}])"});
        ASSERT_TRUE(response.ok()) << label << ": " << response.error().description;
        EXPECT_EQ(response->status, c.followed ? 201 : c.status) << label;
        const auto requests = server.requests();
        EXPECT_EQ(requests.size(), seen + (c.followed ? 2 : 1)) << label;
        seen = requests.size();
    }
    EXPECT_TRUE(elsewhere.requests().empty()) << "no batch and no key for another origin";
}

// A guest network's portal that sends every request on to its sign-in page on another host,
// which answers 200 (and a list to a read). Nothing was stored: the batch stays with the status
// line, the summary minutes stay in the carry, the classification list stays, and the page gets
// nothing, neither a batch nor the key. 307 and 308 meet the upload and the insert (POST), 301
// and 302 the update (PATCH).
TEST_F(CurlHttpClientTest, APortalOnAnotherOriginStoresNothingAndLosesNothing) {
    struct Case {
        int status;
        const char* lookup;  // "[]": an insert follows, a row: an update
    };
    const Case cases[] = {{307, "[]"},
                          {308, "[]"},
                          {301, R"([{"id":7,"total_minutes":10}])"},
                          {302, R"([{"id":7,"total_minutes":10}])"}};
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.status);
        LoopbackServer sign_in_page([](const CapturedRequest&) {
            return answer(200, R"([{"process_name":"a.exe","category":"portal"}])", "OK");
        });
        std::atomic<bool> portal{true};
        std::atomic<int> stored_seconds{0};
        LoopbackServer server([&](const CapturedRequest& r) {
            const bool lookup = r.target.starts_with("/rest/v1/screentime_daily_summary?");
            if (portal && !(r.method == "GET" && lookup)) {
                Reply reply = answer(c.status, "", status_with_reason(c.status).substr(4));
                reply.headers = {{"Location", sign_in_page.base_url() + "/login"}};
                return reply;
            }
            if (r.target == "/rest/v1/screentime_raw_logs") {
                const auto at = r.body.find("\"duration_seconds\":");
                stored_seconds += std::stoi(r.body.substr(at + 19));
            }
            return r.method == "GET" ? answer(200, lookup ? c.lookup : "[]") : answer(201);
        });
        expect_nothing_lost_behind_a_portal(server.base_url(), c.status, portal, stored_seconds);
        EXPECT_TRUE(sign_in_page.requests().empty()) << label << ": no batch and no key there";
    }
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
    LoopbackServer server(
        [&](const CapturedRequest& r) {
            if (r.method == "GET") {
                return answer(200, "[]");
            }
            if (posts++ == 0) {
                Reply stall;
                stall.kind = Reply::Kind::Stall;
                return stall;
            }
            return answer(201);
        },
        8s);
    auto client = make_curl_http_client({.ceiling = 1s});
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
    EXPECT_TRUE(
        lines[0].starts_with("Network error syncing screentime_raw_logs: error sending "
                             "request (Timeout was reached)"))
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

// A backend that stores a write and answers it late: the write is not given up at the stall
// limit (the next flush would store the same seconds again) but waited for up to its ceiling.
// (Its two bytes of body keep the transfer above 1 byte/s for the first two seconds.)
TEST_F(CurlHttpClientTest, ALateAnswerToAWriteIsWaitedForUpToTheCeiling) {
    LoopbackServer server([](const CapturedRequest&) {
        std::this_thread::sleep_for(4s);
        return answer(201);
    });
    auto client = make_curl_http_client({.low_speed_time = 1s, .ceiling = 30s});
    auto response = client->send(raw_log_insert_request({server.base_url(), "KEY"}, "[]"));
    ASSERT_TRUE(response.ok()) << response.error().description;
    EXPECT_EQ(response->status, 201);
    EXPECT_EQ(server.requests().size(), 1u) << "sent once";
}

// Every answer the task reads is a small JSON array; a body past the cap is a transport failure.
TEST_F(CurlHttpClientTest, AnAnswerBodyPastTheCapIsATransportFailure) {
    const std::size_t cap = CurlLimits{}.max_body_bytes;
    LoopbackServer server([&](const CapturedRequest& r) {
        return answer(200, std::string(r.target == "/over" ? cap + 1 : cap, ' '));
    });
    auto client = make_curl_http_client();
    auto at_cap = client->send({HttpMethod::Get, server.base_url() + "/at", {}, {}});
    ASSERT_TRUE(at_cap.ok()) << at_cap.error().description;
    EXPECT_EQ(at_cap->body.size(), cap);
    for (const HttpMethod method : {HttpMethod::Get, HttpMethod::Post}) {
        const std::string url = server.base_url() + "/over";
        auto over = client->send({method, url, {}, "[]"});
        ASSERT_FALSE(over.ok());
        EXPECT_EQ(over.error().description,
                  "error sending request (Failed writing received data to "
                  "disk/application) for url (" +
                      url + "): answer body larger than " + std::to_string(cap) + " bytes");
    }
}

}  // namespace
}  // namespace tavrin::monitor
