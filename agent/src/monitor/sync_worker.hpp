#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "monitor/backend_sync.hpp"
#include "monitor/sync_jobs.hpp"

namespace tavrin::monitor {

// Runs the task's network work on a thread of its own, so that no tick ever waits on the
// network. One job runs at a time (so one request is in flight at a time). A job requested
// while one of its kind is still waiting joins it: a flush that falls due while an upload is in
// flight runs once, after it, with everything not yet accepted. A waiting refresh runs before
// a waiting flush, as on a tick, except right after a refresh: a read slower than the refresh
// period would otherwise find the next refresh waiting every time and hold every upload back,
// so a flush never waits behind more than one read.
class SyncWorker : public SyncJobs {
  public:
    // Starts the thread; throws std::system_error when it cannot.
    explicit SyncWorker(BackendSync& sync);
    ~SyncWorker() override;
    SyncWorker(const SyncWorker&) = delete;
    SyncWorker& operator=(const SyncWorker&) = delete;

    void request_refresh() override;
    void request_flush() override;

    // Runs the jobs already requested, then ends the thread and returns.
    void finish();

  private:
    void run();

    BackendSync& sync_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool refresh_requested_ = false;
    bool flush_requested_ = false;
    bool finishing_ = false;
    std::thread thread_;
};

}  // namespace tavrin::monitor
