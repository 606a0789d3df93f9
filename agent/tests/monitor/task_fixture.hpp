#pragma once

#include <gtest/gtest.h>

#include "fakes.hpp"
#include "monitor/backend_sync.hpp"
#include "monitor/tracking_task.hpp"
#include "support/inline_jobs.hpp"

namespace tavrin::monitor::testing {

inline const BackendSettings kBackend{"https://abc.supabase.co", "KEY"};

using tavrin::testing::InlineJobs;

// A tracking task wired to fakes, its network work run inline; `tick` counts the ticks run.
class TaskFixture : public ::testing::Test {
  protected:
    FakeHttp http;
    FakeSampler sampler;
    FakeIdle idle;
    FakeWallClock clock;
    RecordingSink sink;
    ActivityLedger ledger;
    BackendSync sync{"e-1", kBackend, ledger, {http, clock, sink}};
    InlineJobs jobs{sync};
    TrackingTask task{ledger, jobs, {sampler, idle}};
    int tick = 0;

    void run_ticks(int count) {
        for (int i = 0; i < count; ++i) {
            ++tick;
            task.on_tick();
        }
    }

    ActivityMap activity() const { return ledger.unaccepted(); }

    std::vector<HttpRequest> raw_log_posts() const {
        return http.with_url_containing("/screentime_raw_logs");
    }
};

}  // namespace tavrin::monitor::testing
