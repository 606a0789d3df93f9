#include "monitor/tracking_task.hpp"

#include "monitor/backend_requests.hpp"
#include "monitor/daily_summary_pass.hpp"
#include "monitor/raw_log.hpp"
#include "monitor/sample_tick.hpp"

namespace tavrin::monitor {

TrackingTask::TrackingTask(std::string employee_id, BackendSettings backend, Io io)
    : employee_id_(std::move(employee_id)), backend_(std::move(backend)), io_(io) {}

void TrackingTask::on_tick() {
    if (refresh_ticks_ == 0 || refresh_ticks_ >= kRefreshEveryTicks) {
        refresh_classifications();
        refresh_ticks_ = 1;
    } else {
        ++refresh_ticks_;
    }

    sample_tick(activity_, io_.idle, io_.sampler);

    ++flush_ticks_;
    if (flush_ticks_ <= 1) {
        return;
    }
    if (!activity_.empty()) {
        flush();
    }
    flush_ticks_ = 0;
}

void TrackingTask::refresh_classifications() {
    auto response = io_.http.send(classification_list_request(backend_));
    if (!response) {
        return;
    }
    // The status is not examined: any answer that reads as a list replaces the old one.
    if (auto list = parse_classification_list(response->body)) {
        classifications_ = std::move(list).value();
    }
}

void TrackingTask::flush() {
    RawLogBatch batch = build_raw_log_rows(employee_id_, activity_, classifications_);
    auto response =
        io_.http.send(raw_log_insert_request(backend_, serialize_raw_log_batch(batch.rows)));
    if (!response) {
        io_.status.write_line(network_error_line(response.error()));
        return;
    }
    if (response->status < 200 || response->status > 299) {
        io_.status.write_line(status_error_line(response->status));
        return;
    }
    run_daily_summary_pass(backend_, employee_id_, io_.http, pending_summaries_, batch,
                           io_.clock.unix_seconds());
    activity_.clear();
}

}  // namespace tavrin::monitor
