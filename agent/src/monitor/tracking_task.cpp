#include "monitor/tracking_task.hpp"

#include "monitor/sample_tick.hpp"

namespace tavrin::monitor {

TrackingTask::TrackingTask(ActivityLedger& ledger, SyncJobs& jobs, Io io)
    : ledger_(ledger), jobs_(jobs), io_(io) {}

void TrackingTask::on_tick() {
    if (refresh_ticks_ == 0 || refresh_ticks_ >= kRefreshEveryTicks) {
        jobs_.request_refresh();
        refresh_ticks_ = 1;
    } else {
        ++refresh_ticks_;
    }

    if (auto record = take_sample(io_.idle, io_.sampler)) {
        ledger_.record(record->key, record->title);
    }

    ++flush_ticks_;
    if (flush_ticks_ <= 1) {
        return;
    }
    if (!ledger_.empty()) {
        jobs_.request_flush();
    }
    flush_ticks_ = 0;
}

}  // namespace tavrin::monitor
