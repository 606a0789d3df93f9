#include "monitor/daily_summary_pass.hpp"

#include "common/concat.hpp"
#include "monitor/backend_requests.hpp"
#include "monitor/ist_date.hpp"

namespace tavrin::monitor {
namespace {

constexpr std::uint32_t kSecondsPerMinute = 60;

bool is_success(long status) {
    return status >= 200 && status <= 299;
}

// What a gateway answers when it cannot tell whether the backend applied the write.
bool may_have_been_applied(long status) {
    return status == 502 || status == 504;
}

// Writes `minutes` for one row name; true when they are recorded (or may have been).
bool write_minutes(const BackendSettings& backend, const std::string& employee_id, HttpClient& http,
                   const std::string& app_name, const PendingSummary& entry, std::uint32_t minutes,
                   const std::string& date) {
    auto lookup = http.send(daily_summary_lookup_request(backend, employee_id, app_name, date));
    if (!lookup) {
        return false;
    }
    // The lookup's status is not examined: an answer that reads as rows is used.
    auto existing = parse_daily_summary_lookup(lookup->body);
    if (!existing) {
        return false;
    }
    HttpRequest write;
    if (!existing->empty()) {
        const DailySummaryExistingRow& first = existing->front();
        // Two's-complement wrap instead of undefined overflow on absurd totals.
        const auto total = static_cast<std::int64_t>(
            static_cast<std::uint64_t>(first.total_minutes) + static_cast<std::uint64_t>(minutes));
        write = daily_summary_update_request(backend, first.id,
                                             serialize_daily_summary_update({total}));
    } else {
        const DailySummaryNewRow row{employee_id, app_name, entry.category, minutes, date};
        write = daily_summary_insert_request(
            backend, concat({"[", serialize_daily_summary_new_row(row), "]"}));
    }
    auto written = http.send(write);
    if (!written) {
        return !written.error().too_many_redirects;
    }
    return is_success(written->status) || may_have_been_applied(written->status);
}

}  // namespace

void run_daily_summary_pass(const BackendSettings& backend, const std::string& employee_id,
                            HttpClient& http, PendingSummaries& pending, const RawLogBatch& batch,
                            std::int64_t unix_seconds) {
    add_to_carry(pending, batch);
    const std::string date = ist_date(unix_seconds);
    for (auto& [app_name, entry] : pending) {
        if (entry.seconds < kSecondsPerMinute) {
            continue;
        }
        const std::uint32_t minutes = entry.seconds / kSecondsPerMinute;
        entry.seconds %= kSecondsPerMinute;
        if (!write_minutes(backend, employee_id, http, app_name, entry, minutes, date)) {
            entry.seconds += minutes * kSecondsPerMinute;
        }
    }
}

}  // namespace tavrin::monitor
