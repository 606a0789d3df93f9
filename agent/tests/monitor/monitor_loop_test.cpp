#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "fakes.hpp"
#include "monitor/monitor_loop.hpp"
#include "monitor/task_thread.hpp"

namespace tavrin::monitor {
namespace {

using namespace std::chrono_literals;
using testing::FakeHttp;
using testing::FakeIdle;
using testing::FakeSampler;
using testing::FakeTimer;
using testing::FakeWallClock;
using testing::RecordingSink;

using Flag = std::shared_ptr<std::atomic<bool>>;
Flag flag(bool value) {
    return std::make_shared<std::atomic<bool>>(value);
}

// Hands out one FakeHttp whose requests the test can still read after the loop ends.
struct Harness {
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    FakeTimer* timer = nullptr;  // valid until the loop ends
    FakeSampler* sampler = nullptr;
    std::shared_ptr<int> waits;
    int clients_made = 0;

    MonitorEnvironment environment(std::string url = "https://abc.supabase.co") {
        auto fake_timer = std::make_unique<FakeTimer>();
        auto fake_sampler = std::make_unique<FakeSampler>();
        timer = fake_timer.get();
        waits = fake_timer->waits;
        sampler = fake_sampler.get();
        sampler->current = ForegroundSample{"a.exe", "A"};
        return MonitorEnvironment{{std::move(url), "KEY"},
                                  [this]() -> std::unique_ptr<HttpClient> {
                                      ++clients_made;
                                      struct Forward : HttpClient {
                                          std::shared_ptr<FakeHttp> target;
                                          Result<HttpResponse> send(const HttpRequest& r) override {
                                              return target->send(r);
                                          }
                                      };
                                      auto forward = std::make_unique<Forward>();
                                      forward->target = http;
                                      return forward;
                                  },
                                  std::move(fake_timer),
                                  std::move(fake_sampler),
                                  std::make_unique<FakeIdle>(),
                                  std::make_unique<FakeWallClock>(),
                                  sink};
    }
};

TEST(MonitorLoop, MissingEmployeeOrUrlEndsAtOnceWithItsLine) {
    for (auto [employee, url] : {std::pair{"", "https://abc.supabase.co"}, std::pair{"e-1", ""}}) {
        Harness h;
        monitor_loop(employee, flag(true), flag(false), h.environment(url));
        EXPECT_EQ(h.sink->lines(),
                  std::vector<std::string>{"Missing required config. Monitoring disabled."});
        EXPECT_EQ(h.clients_made, 0);
        EXPECT_TRUE(h.http->requests.empty());
    }
}

TEST(MonitorLoop, ClientThatCannotBeCreatedEndsSilently) {
    Harness h;
    auto env = h.environment();
    env.make_http_client = [] { return std::unique_ptr<HttpClient>(); };
    monitor_loop("e-1", flag(true), flag(false), std::move(env));
    EXPECT_TRUE(h.sink->lines().empty());
}

TEST(MonitorLoop, FlagAlreadyClearStopsBeforeTheFirstTick) {
    Harness h;
    auto env = h.environment();
    monitor_loop("e-1", flag(false), flag(false), std::move(env));
    EXPECT_EQ(*h.waits, 0);
    EXPECT_TRUE(h.http->requests.empty());
    EXPECT_EQ(h.sink->lines(), std::vector<std::string>{"Monitoring stopped cleanly."});
}

// Clearing the flag (or the task's own stop token) while the task waits for a tick lets that
// tick run in full: sample, and the upload when due.
TEST(MonitorLoop, StopDuringTheWaitFinishesThatTick) {
    for (bool use_token : {false, true}) {
        Harness h;
        auto monitoring = flag(true);
        auto stop = flag(false);
        auto env = h.environment();
        h.timer->on_wait = [&](int wait) {
            if (wait == 2) {
                (use_token ? *stop : *monitoring) = use_token;
            }
        };
        monitor_loop("e-1", monitoring, stop, std::move(env));
        EXPECT_EQ(*h.waits, 2);
        EXPECT_EQ(h.http->with_url_containing("screentime_raw_logs").size(), 1u)
            << "the second tick's upload still happens";
        EXPECT_EQ(h.sink->lines(), std::vector<std::string>{"Monitoring stopped cleanly."});
    }
}

class FakeMonotonic : public MonotonicClock {
  public:
    std::chrono::steady_clock::time_point time{};
    int sleeps = 0;
    std::chrono::steady_clock::time_point now() override { return time; }
    void sleep_until(std::chrono::steady_clock::time_point when) override {
        ++sleeps;
        time = std::max(time, when);
    }
};

TEST(SteadyTickTimer, FirstTickAtOnceThenEveryPeriodAndMissedTicksInABurst) {
    auto owned = std::make_unique<FakeMonotonic>();
    FakeMonotonic& clock = *owned;
    SteadyTickTimer timer(std::move(owned), 5s);
    const auto start = clock.time;

    timer.wait_next_tick();
    EXPECT_EQ(clock.sleeps, 0);
    timer.wait_next_tick();
    EXPECT_EQ(clock.time - start, 5s);

    clock.time += 31s;  // a request hung for 31 s: due times 10 s .. 35 s were missed
    int burst = 0;
    while (true) {
        const int sleeps_before = clock.sleeps;
        timer.wait_next_tick();
        if (clock.sleeps != sleeps_before) {
            break;
        }
        ++burst;
    }
    EXPECT_EQ(burst, 6);
    EXPECT_EQ(clock.time - start, 40s) << "the schedule keeps its original phase";
}

TEST(MonitorLoop, TicksAfterAHungUploadRecordWhatIsInFrontThen) {
    Harness h;
    auto monitoring = flag(true);
    auto env = h.environment();
    FakeSampler* sampler = h.sampler;
    FakeTimer* timer = h.timer;
    // Tick 2's upload "hangs"; meanwhile the user switches windows. The six ticks after it
    // each record 5 s for the new window, and tick 8 sends them.
    timer->on_wait = [&](int wait) {
        if (wait == 3) {
            sampler->current = ForegroundSample{"b.exe", "B"};
        }
        if (wait == 8) {
            *monitoring = false;
        }
    };
    monitor_loop("e-1", monitoring, flag(false), std::move(env));
    const auto posts = h.http->with_url_containing("screentime_raw_logs");
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_NE(posts.back().body.find("\"window_title\":\"B\",\"duration_seconds\":10"),
              std::string::npos)
        << posts.back().body;
}

TEST(RunDetached, AnExceptionEndsTheTaskOnly) {
    std::promise<void> ended;
    auto done = ended.get_future();
    struct SignalOnExit {
        std::promise<void>& p;
        ~SignalOnExit() { p.set_value(); }
    };
    run_detached([&ended] {
        SignalOnExit signal{ended};
        throw std::runtime_error("sampler blew up");
    });
    ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
}

// A new task never waits for the old one, and an old task told to stop ends at its next loop
// head even though the shared flag is set again. Run under TSan as well.
TEST(MonitorLoop, OldTaskEndsByItsOwnTokenWhileTheNewOneRuns) {
    auto monitoring = flag(true);
    auto sink = std::make_shared<RecordingSink>();
    struct Task {
        Flag stop = flag(false);
        std::shared_ptr<std::atomic<int>> ticks = std::make_shared<std::atomic<int>>(0);
        std::promise<void> ended;
    };
    Task first, second;
    auto launch = [&](Task& task) {
        auto future = task.ended.get_future();
        auto timer = std::make_unique<FakeTimer>();
        auto ticks = task.ticks;
        timer->on_wait = [ticks](int) {
            ticks->fetch_add(1);
            std::this_thread::sleep_for(1ms);
        };
        auto sampler = std::make_unique<FakeSampler>();
        sampler->current = ForegroundSample{"a.exe", "A"};
        MonitorEnvironment env{{"https://abc.supabase.co", "KEY"},
                               [] { return std::make_unique<FakeHttp>(); },
                               std::move(timer),
                               std::move(sampler),
                               std::make_unique<FakeIdle>(),
                               std::make_unique<FakeWallClock>(),
                               sink};
        run_detached(
            [&task, monitoring, env = std::make_shared<MonitorEnvironment>(std::move(env))] {
                monitor_loop("e-1", monitoring, task.stop, std::move(*env));
                task.ended.set_value();
            });
        return future;
    };
    auto first_ended = launch(first);
    while (first.ticks->load() < 3) {
        std::this_thread::sleep_for(1ms);
    }
    // Pause then start again before the first task reaches its loop head.
    first.stop->store(true);
    auto second_ended = launch(second);
    ASSERT_EQ(first_ended.wait_for(60s), std::future_status::ready);
    const int second_ticks_when_first_ended = second.ticks->load();
    while (second.ticks->load() < second_ticks_when_first_ended + 3) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(second_ended.wait_for(0s), std::future_status::timeout) << "the new task runs on";
    monitoring->store(false);
    ASSERT_EQ(second_ended.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(sink->lines(), (std::vector<std::string>{"Monitoring stopped cleanly.",
                                                       "Monitoring stopped cleanly."}));
}

}  // namespace
}  // namespace tavrin::monitor
