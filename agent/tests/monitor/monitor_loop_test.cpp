#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "common/concat.hpp"
#include "fakes.hpp"
#include "monitor/monitor_loop.hpp"
#include "monitor/task_thread.hpp"
#include "watchdog.hpp"

namespace tavrin::monitor {
namespace {

using namespace std::chrono_literals;
using testing::FakeHttp;
using testing::FakeIdle;
using testing::FakeSampler;
using testing::FakeTimer;
using testing::FakeWallClock;
using testing::Flag;
using testing::flag;
using testing::RecordingSink;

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
                                          HttpResult send(const HttpRequest& r) override {
                                              return target->send(r);
                                          }
                                          void wind_down() override { target->wind_down(); }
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
        h.timer->max_waits = 10;  // a loop that misses the stop fails instead of spinning
        monitor_loop("e-1", monitoring, stop, std::move(env));
        EXPECT_EQ(*h.waits, 2);
        EXPECT_TRUE(h.http->wound_down) << "the last tick's requests get the stop's remainder";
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

// Fake time shared by the tick timer and requests that take some of it to answer. Waits are
// bounded in real time, so a loop that blocks its ticks on a request fails instead of hanging.
class FakeTime {
  public:
    void advance_to(std::chrono::seconds t) {
        {
            std::lock_guard lock(mutex_);
            now_ = t;
        }
        changed_.notify_all();
    }
    std::chrono::seconds now() {
        std::lock_guard lock(mutex_);
        return now_;
    }
    bool wait_until_time(std::chrono::seconds t) {
        return wait_for([&] { return now_ >= t; });
    }
    template <typename Predicate>
    bool wait_for(Predicate done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, done);
    }
    // Wakes the waiters to look at their condition again.
    void poke() {
        { std::lock_guard lock(mutex_); }
        changed_.notify_all();
    }

    // For a request held until the time has moved on by `span` (or the release), on the thread
    // that sends it; `advance_when_held_to` moves the time only while such a request waits for a
    // later time, so that each step is deterministic.
    void hold_for(std::chrono::seconds span) {
        std::unique_lock lock(mutex_);
        const auto until = now_ + span;
        held_until_ = until;
        changed_.notify_all();
        changed_.wait_for(lock, 10s, [&] { return now_ >= until || released_; });
        held_until_.reset();
    }
    // False when no request was held past the present.
    bool advance_when_held_to(std::chrono::seconds t) {
        std::unique_lock lock(mutex_);
        const bool held =
            changed_.wait_for(lock, 10s, [&] { return held_until_ && *held_until_ > now_; });
        now_ = t;
        changed_.notify_all();
        return held;
    }
    void release_held() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::seconds now_{0};
    std::optional<std::chrono::seconds> held_until_;
    bool released_ = false;
};

// Tick n is due at 5 s * (n - 1). The first upload (tick 2, at 5 s) takes 30 s of fake time to
// answer; window A is in front until 20 s, then B. Every tick is sampled when due and credited
// to what was in front then, and the flushes that fell due during the upload (ticks 4 and 6)
// become one upload of everything not yet accepted, sent when it answers.
TEST(MonitorLoop, AnUploadThatTakes30SecondsDelaysNoSample) {
    Harness h;
    auto monitoring = flag(true);
    auto env = h.environment();
    FakeTime time;
    std::atomic<int> posts_sent{0};
    std::atomic<bool> ticks_waited_on_the_upload{false};
    h.http->respond = [&](const HttpRequest& r) -> HttpResult {
        if (r.method == HttpMethod::Get) {
            return HttpResponse{200, R"([{"process_name":"a.exe"},{"process_name":"b.exe"}])"};
        }
        const int index = posts_sent.fetch_add(1);
        time.poke();
        // Sent at 5 s (tick 2), answered at 35 s.
        if (index == 0 && !time.wait_until_time(35s)) {
            ticks_waited_on_the_upload = true;
        }
        return HttpResponse{201, ""};
    };
    FakeSampler* sampler = h.sampler;
    std::vector<std::string> in_front;
    h.timer->on_wait = [&](int wait) {
        if (wait > 1) {
            time.advance_to(5s * (wait - 1));
        }
        // Each upload has taken its batch before the next tick records (kept deterministic).
        if (wait == 3) {
            EXPECT_TRUE(time.wait_for([&] { return posts_sent.load() == 1; }));
        }
        if (wait == 8) {
            EXPECT_TRUE(time.wait_for([&] { return posts_sent.load() == 2; }));
        }
        if (wait == 9) {
            EXPECT_TRUE(time.wait_for([&] { return posts_sent.load() == 3; }));
        }
        sampler->current = ForegroundSample{time.now() < 20s ? "a.exe" : "b.exe", "doc"};
        in_front.push_back(sampler->current->process_name);
        if (wait == 10) {
            *monitoring = false;
        }
    };
    monitor_loop("e-1", monitoring, flag(false), std::move(env));

    EXPECT_FALSE(ticks_waited_on_the_upload);
    EXPECT_EQ(in_front, (std::vector<std::string>{"a.exe", "a.exe", "a.exe", "a.exe", "b.exe",
                                                  "b.exe", "b.exe", "b.exe", "b.exe", "b.exe"}));
    auto row = [](const char* app, int seconds) {
        return concat({R"({"employee_id":"e-1","process_name":")", app,
                       R"(","window_title":"doc","duration_seconds":)", std::to_string(seconds),
                       "}"});
    };
    auto batch = [](std::initializer_list<std::string> rows) {
        std::string text = "[";
        for (const std::string& one : rows) {
            text.append(text.size() > 1 ? "," : "").append(one);
        }
        return text.append("]");
    };
    std::vector<std::string> bodies;
    for (const auto& post : h.http->with_url_containing("screentime_raw_logs")) {
        bodies.push_back(post.body);
    }
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(bodies[0], batch({row("a.exe", 10)})) << "ticks 1 and 2";
    // Ticks 3 to 7: A at 10 s and 15 s, B at 20 s, 25 s and 30 s.
    EXPECT_TRUE(bodies[1] == batch({row("a.exe", 10), row("b.exe", 15)}) ||
                bodies[1] == batch({row("b.exe", 15), row("a.exe", 10)}))
        << bodies[1];
    EXPECT_EQ(bodies[2], batch({row("b.exe", 5)})) << "tick 8, on its own schedule";
    EXPECT_EQ(bodies[3], batch({row("b.exe", 10)})) << "ticks 9 and 10, before the task ends";
    EXPECT_EQ(h.sink->lines(), std::vector<std::string>{"Monitoring stopped cleanly."});
}

// Every classification read is held for 65 s: past the refresh period and the stall limit, so
// the next refresh is always waiting when a read ends. An upload still follows each read, and
// once the reads answer (at the stop), every recorded second is stored.
TEST(MonitorLoop, HeldClassificationReadsHoldNoUploadBack) {
    constexpr int kTicks = 60;  // 0 s to 295 s
    Harness h;
    auto monitoring = flag(true);
    auto env = h.environment();
    FakeTime time;
    std::vector<std::pair<std::string, long>> sent;  // what, at which second; sync thread only
    h.http->respond = [&](const HttpRequest& r) -> HttpResult {
        const auto at = time.now().count();
        if (r.url.find("app_classifications") != std::string::npos) {
            sent.emplace_back("read", at);
            time.hold_for(65s);
            return HttpResponse{200, "[]"};
        }
        if (r.url.find("screentime_raw_logs") != std::string::npos) {
            sent.emplace_back("upload", at);
        }
        return HttpResponse{r.method == HttpMethod::Get ? 200L : 201L, "[]"};
    };
    h.http->on_wind_down = [&] { time.release_held(); };
    h.timer->on_wait = [&](int wait) {
        if (wait > 1) {
            EXPECT_TRUE(time.advance_when_held_to(5s * (wait - 1))) << "tick " << wait;
        }
        if (wait == kTicks) {
            *monitoring = false;
        }
    };
    monitor_loop("e-1", monitoring, flag(false), std::move(env));

    const std::vector<std::pair<std::string, long>> expected = {
        {"read", 0},     {"upload", 65}, {"read", 65},    {"upload", 130}, {"read", 130},
        {"upload", 195}, {"read", 195},  {"upload", 260}, {"read", 260},   {"upload", 295},
    };
    EXPECT_EQ(sent, expected);
    std::uint64_t stored = 0;
    for (const auto& post : h.http->with_url_containing("screentime_raw_logs")) {
        const auto value = post.body.find("\"duration_seconds\":");
        ASSERT_NE(value, std::string::npos) << post.body;
        stored += std::stoull(post.body.substr(value + 19));
    }
    EXPECT_EQ(stored, 5u * kTicks) << "every recorded second is stored";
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
        // Shared with the task's thread, which may outlive a failed test.
        std::shared_ptr<std::promise<void>> ended = std::make_shared<std::promise<void>>();
    };
    Task first, second;
    auto launch = [&](Task& task) {
        auto future = task.ended->get_future();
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
        run_detached([stop = task.stop, ended = task.ended, monitoring,
                      env = std::make_shared<MonitorEnvironment>(std::move(env))] {
            monitor_loop("e-1", monitoring, stop, std::move(*env));
            ended->set_value();
        });
        return future;
    };
    auto first_ended = launch(first);
    ASSERT_TRUE(testing::eventually(10s, [&] { return first.ticks->load() >= 3; }));
    // Pause then start again before the first task reaches its loop head.
    first.stop->store(true);
    auto second_ended = launch(second);
    ASSERT_EQ(first_ended.wait_for(20s), std::future_status::ready);
    const int second_ticks_when_first_ended = second.ticks->load();
    ASSERT_TRUE(testing::eventually(
        10s, [&] { return second.ticks->load() >= second_ticks_when_first_ended + 3; }));
    EXPECT_EQ(second_ended.wait_for(0s), std::future_status::timeout) << "the new task runs on";
    monitoring->store(false);
    ASSERT_EQ(second_ended.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(sink->lines(), (std::vector<std::string>{"Monitoring stopped cleanly.",
                                                       "Monitoring stopped cleanly."}));
}

}  // namespace
}  // namespace tavrin::monitor
