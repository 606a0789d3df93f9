#include "monitor/backend_sync.hpp"

#include "monitor/backend_requests.hpp"
#include "monitor/daily_summary_pass.hpp"
#include "monitor/raw_log.hpp"

namespace tavrin::monitor {
namespace {

// Ends the upload in flight as not accepted unless told otherwise, also when the flush throws.
class UploadInFlight {
  public:
    explicit UploadInFlight(ActivityLedger& ledger) : ledger_(ledger) {}
    UploadInFlight(const UploadInFlight&) = delete;
    UploadInFlight& operator=(const UploadInFlight&) = delete;
    ~UploadInFlight() {
        if (!ended_) {
            ledger_.end_upload(false);
        }
    }
    void accepted() {
        ended_ = true;
        ledger_.end_upload(true);
    }

  private:
    ActivityLedger& ledger_;
    bool ended_ = false;
};

}  // namespace

BackendSync::BackendSync(std::string employee_id, BackendSettings backend, ActivityLedger& ledger,
                         Io io)
    : employee_id_(std::move(employee_id)),
      backend_(std::move(backend)),
      ledger_(ledger),
      io_(io) {}

void BackendSync::refresh_classifications() {
    auto response = io_.http.send(classification_list_request(backend_));
    if (!response) {
        return;
    }
    // The status is not examined: any answer that reads as a list replaces the old one.
    if (auto list = parse_classification_list(response->body)) {
        classifications_ = std::move(list).value();
    }
}

void BackendSync::flush() {
    UploadInFlight upload(ledger_);
    const ActivityMap activity = ledger_.begin_upload();
    if (activity.empty()) {
        return;
    }
    RawLogBatch batch = build_raw_log_rows(employee_id_, activity, classifications_);
    auto response =
        io_.http.send(raw_log_insert_request(backend_, serialize_raw_log_batch(batch.rows)));
    if (!response) {
        const HttpFailure& failure = response.error();
        io_.status.write_line(failure.cut_off_at_stop ? cut_off_line(failure.description)
                                                      : network_error_line(failure.description));
        return;
    }
    if (response->status < 200 || response->status > 299) {
        io_.status.write_line(status_error_line(response->status));
        return;
    }
    upload.accepted();
    run_daily_summary_pass(backend_, employee_id_, io_.http, pending_summaries_, batch,
                           io_.clock.unix_seconds());
}

}  // namespace tavrin::monitor
