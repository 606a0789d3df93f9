#pragma once

#include <gtest/gtest.h>

#include "fakes.hpp"
#include "monitor/tracking_task.hpp"

namespace tavrin::monitor::testing {

inline const BackendSettings kBackend{"https://abc.supabase.co", "KEY"};

// A tracking task wired to fakes; `tick` counts the ticks run so far.
class TaskFixture : public ::testing::Test {
  protected:
    FakeHttp http;
    FakeSampler sampler;
    FakeIdle idle;
    FakeWallClock clock;
    RecordingSink sink;
    TrackingTask task{"e-1", kBackend, {http, sampler, idle, clock, sink}};
    int tick = 0;

    void run_ticks(int count) {
        for (int i = 0; i < count; ++i) {
            ++tick;
            task.on_tick();
        }
    }

    std::vector<HttpRequest> raw_log_posts() const {
        return http.with_url_containing("/screentime_raw_logs");
    }
};

}  // namespace tavrin::monitor::testing
