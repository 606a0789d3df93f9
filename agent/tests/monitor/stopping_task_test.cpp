#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "direct_http.hpp"
#include "fakes.hpp"
#include "loopback_server.hpp"
#include "monitor/curl_http_client.hpp"
#include "monitor/monitor_loop.hpp"
#include "watchdog.hpp"

namespace tavrin::monitor {
namespace {

using namespace std::chrono_literals;
using testing::CapturedRequest;
using testing::eventually;
using testing::Flag;
using testing::flag;
using testing::LoopbackServer;
using testing::RecordingSink;
using testing::Reply;

// The stop's remainder, short so that the tests take seconds. The servers give up on a hung
// request well after it, so a task that waits for them ends, but with another failure.
constexpr CurlLimits kLimits{.stop_allowance = 1s};
constexpr auto kServerGivesUp = 8s;
constexpr auto kWatchdog = 60s;  // a failure bound only

Reply answered(const CapturedRequest& r) {
    Reply reply;
    reply.body = "[]";
    reply.status = r.method == "GET" ? 200 : 201;
    return reply;
}

Reply trickled() {
    Reply reply;
    reply.kind = Reply::Kind::Trickle;
    reply.status = 201;
    reply.reason = "Created";
    reply.body = std::string(300, ' ');  // minutes at 3 bytes/s
    return reply;
}

Reply silent() {
    Reply reply;
    reply.kind = Reply::Kind::Stall;
    return reply;
}

int requests_with_method(const LoopbackServer& server, const std::string& method) {
    int count = 0;
    for (const auto& r : server.requests()) {
        count += r.method == method ? 1 : 0;
    }
    return count;
}

class StoppingTask : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testing::init_http_without_proxies(); }

    // The real client on a loopback backend, a fake timer that runs `on_wait` at each wait.
    static MonitorEnvironment environment(const LoopbackServer& server,
                                          std::function<void(int)> on_wait,
                                          std::shared_ptr<RecordingSink> sink) {
        auto timer = std::make_unique<testing::FakeTimer>();
        timer->on_wait = std::move(on_wait);
        auto sampler = std::make_unique<testing::FakeSampler>();
        sampler->current = ForegroundSample{"a.exe", "A"};
        return MonitorEnvironment{{server.base_url(), "KEY"},
                                  [] { return make_curl_http_client(kLimits); },
                                  std::move(timer),
                                  std::move(sampler),
                                  std::make_unique<testing::FakeIdle>(),
                                  std::make_unique<testing::FakeWallClock>(),
                                  std::move(sink)};
    }

    // Runs the loop on a thread of its own; the future is ready when it has ended.
    static std::future<void> launch(Flag monitoring, Flag stop, MonitorEnvironment env) {
        return testing::in_background(
            [monitoring, stop, env = std::make_shared<MonitorEnvironment>(std::move(env))] {
                monitor_loop("e-1", monitoring, stop, std::move(*env));
            });
    }

    // Uploads cut off (the one in flight, and one queued behind it when the ticks were quicker
    // than the stop), then the last line.
    static void expect_cut_off_then_stopped(const std::vector<std::string>& lines) {
        ASSERT_GE(lines.size(), 2u);
        ASSERT_LE(lines.size(), 3u);
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_TRUE(
                lines[i].starts_with("Network error syncing screentime_raw_logs: error "
                                     "sending request (Timeout was reached) for url ("))
                << lines[i];
            EXPECT_TRUE(lines[i].ends_with(": cut off as monitoring stops. Not sent again."))
                << lines[i] << ": no tick follows to retry it";
        }
        EXPECT_EQ(lines.back(), "Monitoring stopped cleanly.");
    }
};

// A gateway that trickles its answer at 3 bytes/s never trips the stall limit; the stop cuts
// the upload off.
TEST_F(StoppingTask, ATrickledUploadIsCutOffAtTheStop) {
    auto server = std::make_shared<LoopbackServer>(
        [](const CapturedRequest& r) { return r.method == "POST" ? trickled() : answered(r); },
        kServerGivesUp);
    auto monitoring = flag(true);
    auto sink = std::make_shared<RecordingSink>();
    auto on_wait = [server, monitoring](int wait) {
        if (wait == 3) {  // the second tick's upload is trickling
            eventually(10s, [&] { return requests_with_method(*server, "POST") == 1; });
            monitoring->store(false);
        }
    };
    auto ended = launch(monitoring, flag(false), environment(*server, on_wait, sink));
    ASSERT_EQ(ended.wait_for(kWatchdog), std::future_status::ready);
    expect_cut_off_then_stopped(sink->lines());
}

// Against a backend that answers nothing, the request in flight, the refresh and the flush
// queued behind it share one remainder: what is left after it fails without being sent. The
// server gives up on the read in flight only after half the watchdog: the stop cuts it off.
TEST_F(StoppingTask, ASilentBackendGetsOneRemainderForAllThatIsQueued) {
    auto server = std::make_shared<LoopbackServer>([](const CapturedRequest&) { return silent(); },
                                                   kWatchdog / 2);
    auto monitoring = flag(true);
    auto sink = std::make_shared<RecordingSink>();
    auto on_wait = [server, monitoring](int wait) {
        if (wait == 2) {  // the first refresh hangs
            eventually(10s, [&] { return server->requests().size() == 1; });
        }
        if (wait == 14) {  // the second refresh and a flush are queued behind it
            monitoring->store(false);
        }
    };
    auto ended = launch(monitoring, flag(false), environment(*server, on_wait, sink));
    ASSERT_EQ(ended.wait_for(kWatchdog), std::future_status::ready);
    expect_cut_off_then_stopped(sink->lines());
    EXPECT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(server->gave_up(), 0) << "the read was still waiting when the server gave up";
}

// A pause and a start while an upload hangs: the old task winds down within its remainder while
// the new one runs on.
TEST_F(StoppingTask, PauseAndStartDuringAHangLeaveOneOldTaskWindingDown) {
    auto server = std::make_shared<LoopbackServer>(
        [](const CapturedRequest& r) { return r.method == "POST" ? trickled() : answered(r); },
        kServerGivesUp);
    auto monitoring = flag(true);
    auto paced = [](int) { std::this_thread::sleep_for(10ms); };
    auto old_sink = std::make_shared<RecordingSink>();
    auto old_stop = flag(false);
    auto old_ended = launch(monitoring, old_stop, environment(*server, paced, old_sink));
    ASSERT_TRUE(eventually(10s, [&] { return requests_with_method(*server, "POST") == 1; }));

    old_stop->store(true);
    auto new_sink = std::make_shared<RecordingSink>();
    auto new_ended = launch(monitoring, flag(false), environment(*server, paced, new_sink));
    ASSERT_EQ(old_ended.wait_for(kWatchdog), std::future_status::ready);
    EXPECT_EQ(new_ended.wait_for(0s), std::future_status::timeout) << "the new task runs on";
    expect_cut_off_then_stopped(old_sink->lines());

    monitoring->store(false);
    ASSERT_EQ(new_ended.wait_for(kWatchdog), std::future_status::ready);
    ASSERT_FALSE(new_sink->lines().empty());
    EXPECT_EQ(new_sink->lines().back(), "Monitoring stopped cleanly.");
}

}  // namespace
}  // namespace tavrin::monitor
