#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/backend_settings.hpp"
#include "monitor/activity.hpp"
#include "monitor/classification.hpp"
#include "monitor/clock.hpp"
#include "monitor/daily_summary.hpp"
#include "monitor/http_client.hpp"
#include "monitor/status_lines.hpp"
#include "platform/foreground_sampler.hpp"
#include "platform/idle_source.hpp"

namespace tavrin::monitor {

// What one tick does: the classification refresh when due (first tick, then every twelfth),
// the sample, and the upload of the running totals every second tick.
class TrackingTask {
  public:
    struct Io {
        HttpClient& http;
        ForegroundSampler& sampler;
        IdleSource& idle;
        WallClock& clock;
        StatusSink& status;
    };

    TrackingTask(std::string employee_id, BackendSettings backend, Io io);

    void on_tick();

    const ActivityMap& activity() const { return activity_; }
    const PendingSummaries& pending_summaries() const { return pending_summaries_; }
    const std::vector<AppClassificationRow>& classifications() const { return classifications_; }

  private:
    static constexpr std::int32_t kRefreshEveryTicks = 12;

    void refresh_classifications();
    void flush();

    std::string employee_id_;
    BackendSettings backend_;
    Io io_;
    ActivityMap activity_;
    PendingSummaries pending_summaries_;
    std::vector<AppClassificationRow> classifications_;
    std::int32_t flush_ticks_ = 0;
    std::int32_t refresh_ticks_ = 0;
};

}  // namespace tavrin::monitor
