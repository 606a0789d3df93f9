#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "fakes.hpp"
#include "loopback_server.hpp"
#include "monitor/curl_http_client.hpp"
#include "monitor/http_init.hpp"
#include "monitor/monitor_loop.hpp"

namespace tavrin::monitor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::CapturedRequest;
using testing::LoopbackServer;
using testing::Reply;

// Time scaled down 50 times: a tick every 100 ms, an outage of 3 s standing for 2.5 minutes.
constexpr auto kPeriod = 100ms;
constexpr auto kOutage = 3s;

// A backend that, from the first raw-log upload on, holds every request unanswered until the
// outage is over, then answers it; it keeps the seconds of every raw-log row it stores.
class OutageBackend {
  public:
    OutageBackend() : server_([this](const CapturedRequest& r) { return handle(r); }) {}

    std::string base_url() const { return server_.base_url(); }

    // Clock::time_point::max() until the outage has begun.
    Clock::time_point outage_end() const { return Clock::time_point(Clock::duration(end_.load())); }

    std::map<std::string, std::uint64_t> stored_seconds() const {
        std::lock_guard lock(mutex_);
        return stored_;
    }
    int raw_log_posts() const { return posts_.load(); }

  private:
    Reply handle(const CapturedRequest& r) {
        const bool raw_log = r.target == "/rest/v1/screentime_raw_logs";
        if (raw_log) {
            auto unset = Clock::time_point::max().time_since_epoch().count();
            end_.compare_exchange_strong(unset,
                                         (Clock::now() + kOutage).time_since_epoch().count());
        }
        std::this_thread::sleep_until(std::max(Clock::now(), outage_end_or_now()));
        Reply reply;
        if (r.method == "GET") {
            reply.body = r.target.starts_with("/rest/v1/app_classifications")
                             ? R"([{"process_name":"a.exe"},{"process_name":"b.exe"}])"
                             : "[]";
            return reply;
        }
        reply.status = 201;
        reply.reason = "Created";
        if (raw_log) {
            ++posts_;
            std::lock_guard lock(mutex_);
            for (const auto& row : nlohmann::json::parse(r.body)) {
                stored_[row.at("process_name").get<std::string>()] +=
                    row.at("duration_seconds").get<std::uint64_t>();
            }
        }
        return reply;
    }

    Clock::time_point outage_end_or_now() const {
        const auto end = outage_end();
        return end == Clock::time_point::max() ? Clock::now() : end;
    }

    std::atomic<Clock::rep> end_{Clock::time_point::max().time_since_epoch().count()};
    std::atomic<int> posts_{0};
    mutable std::mutex mutex_;
    std::map<std::string, std::uint64_t> stored_;
    LoopbackServer server_;  // last: its threads stop before the rest goes
};

// Window A is in front until the outage ends, then B; records when each sample was taken and
// clears the flag once B has had its ten ticks and a flush is due.
class SwitchingSampler : public ForegroundSampler {
  public:
    SwitchingSampler(const OutageBackend& backend, std::shared_ptr<std::atomic<bool>> monitoring,
                     std::shared_ptr<std::vector<Clock::time_point>> taken_at)
        : backend_(backend), monitoring_(std::move(monitoring)), taken_at_(std::move(taken_at)) {}

    std::optional<ForegroundSample> sample() override {
        const auto now = Clock::now();
        taken_at_->push_back(now);
        const bool a_in_front = now < backend_.outage_end();
        if (!a_in_front && ++b_ticks_ >= 10 && taken_at_->size() % 2 == 0) {
            monitoring_->store(false);
        }
        return ForegroundSample{a_in_front ? "a.exe" : "b.exe", "doc"};
    }

  private:
    const OutageBackend& backend_;
    std::shared_ptr<std::atomic<bool>> monitoring_;
    std::shared_ptr<std::vector<Clock::time_point>> taken_at_;
    int b_ticks_ = 0;
};

// The real client and task against a backend that holds every request for the length of an
// outage: each window is credited with the ticks that fell due while it was in front, and every
// tick is stored exactly once.
TEST(SlowBackend, AnOutageCreditsEachWindowItsOwnTimeAndStoresEveryTickOnce) {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        unsetenv(name);
    }
    init_http_once();
    OutageBackend backend;
    auto monitoring = std::make_shared<std::atomic<bool>>(true);
    auto taken_at = std::make_shared<std::vector<Clock::time_point>>();
    auto sink = std::make_shared<testing::RecordingSink>();
    MonitorEnvironment env{
        {backend.base_url(), "KEY"},
        [] { return make_curl_http_client(); },
        std::make_unique<SteadyTickTimer>(std::make_unique<SteadyMonotonicClock>(), kPeriod),
        std::make_unique<SwitchingSampler>(backend, monitoring, taken_at),
        std::make_unique<testing::FakeIdle>(),
        std::make_unique<testing::FakeWallClock>(),
        sink,
    };
    monitor_loop("e-1", monitoring, std::make_shared<std::atomic<bool>>(false), std::move(env));

    // The truth: tick i fell due at the first tick plus (i - 1) periods; A was in front for
    // those due before the outage ended.
    const auto end = backend.outage_end();
    ASSERT_NE(end, Clock::time_point::max());
    const std::size_t ticks = taken_at->size();
    std::uint64_t due_in_a = 0;
    for (std::size_t i = 0; i < ticks; ++i) {
        if (taken_at->front() + i * kPeriod < end) {
            ++due_in_a;
        }
    }
    const auto stored = backend.stored_seconds();
    const std::uint64_t stored_a = stored.count("a.exe") ? stored.at("a.exe") : 0;
    const std::uint64_t stored_b = stored.count("b.exe") ? stored.at("b.exe") : 0;
    EXPECT_EQ(stored_a + stored_b, 5 * ticks) << "every tick stored once, none lost";
    EXPECT_LE(stored_a, 5 * due_in_a + 5) << "A: within one tick of the truth";
    EXPECT_GE(stored_a + 5, 5 * due_in_a) << "A: within one tick of the truth";
    EXPECT_GE(due_in_a, 20u) << "the outage covered many ticks";
    EXPECT_LE(backend.raw_log_posts(), static_cast<int>(ticks / 2 + 1)) << "no burst of uploads";
    EXPECT_EQ(sink->lines(), std::vector<std::string>{"Monitoring stopped cleanly."});
}

}  // namespace
}  // namespace tavrin::monitor
