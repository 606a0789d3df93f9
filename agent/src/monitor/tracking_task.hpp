#pragma once

#include <cstdint>

#include "monitor/activity_ledger.hpp"
#include "monitor/sync_jobs.hpp"
#include "platform/foreground_sampler.hpp"
#include "platform/idle_source.hpp"

namespace tavrin::monitor {

// What one tick does: it asks for the classification refresh when due (first tick, then every
// twelfth), takes the sample, and asks for the upload of the running totals every second tick.
// The tick itself never waits on the network: the refresh and the upload go to `jobs`.
class TrackingTask {
  public:
    struct Io {
        ForegroundSampler& sampler;
        IdleSource& idle;
    };

    TrackingTask(ActivityLedger& ledger, SyncJobs& jobs, Io io);

    void on_tick();

  private:
    static constexpr std::int32_t kRefreshEveryTicks = 12;

    ActivityLedger& ledger_;
    SyncJobs& jobs_;
    Io io_;
    std::int32_t flush_ticks_ = 0;
    std::int32_t refresh_ticks_ = 0;
};

}  // namespace tavrin::monitor
