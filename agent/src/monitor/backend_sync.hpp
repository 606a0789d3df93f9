#pragma once

#include <string>
#include <vector>

#include "config/backend_settings.hpp"
#include "monitor/activity_ledger.hpp"
#include "monitor/classification.hpp"
#include "monitor/clock.hpp"
#include "monitor/daily_summary.hpp"
#include "monitor/http_client.hpp"
#include "monitor/status_lines.hpp"

namespace tavrin::monitor {

// The task's network side: the classification refresh, and the flush (raw-log upload, then the
// daily-summary pass once the backend has accepted it). Each call sends its requests one after
// another and returns when the last has ended; the caller runs one call at a time.
class BackendSync {
  public:
    struct Io {
        HttpClient& http;
        WallClock& clock;
        StatusSink& status;
    };

    BackendSync(std::string employee_id, BackendSettings backend, ActivityLedger& ledger, Io io);

    void refresh_classifications();
    // Uploads everything in the ledger not yet accepted; does nothing when that is nothing.
    void flush();

    const PendingSummaries& pending_summaries() const { return pending_summaries_; }
    const std::vector<AppClassificationRow>& classifications() const { return classifications_; }

  private:
    std::string employee_id_;
    BackendSettings backend_;
    ActivityLedger& ledger_;
    Io io_;
    PendingSummaries pending_summaries_;
    std::vector<AppClassificationRow> classifications_;
};

}  // namespace tavrin::monitor
