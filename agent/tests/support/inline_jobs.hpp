#pragma once

#include "monitor/backend_sync.hpp"
#include "monitor/sync_jobs.hpp"

namespace tavrin::testing {

// Runs each network job at once, on the tick that asks for it, instead of on the worker thread.
class InlineJobs : public monitor::SyncJobs {
  public:
    explicit InlineJobs(monitor::BackendSync& sync) : sync_(sync) {}
    void request_refresh() override { sync_.refresh_classifications(); }
    void request_flush() override { sync_.flush(); }

  private:
    monitor::BackendSync& sync_;
};

}  // namespace tavrin::testing
