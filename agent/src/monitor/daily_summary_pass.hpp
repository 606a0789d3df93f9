#pragma once

#include <string>

#include "config/backend_settings.hpp"
#include "monitor/daily_summary.hpp"
#include "monitor/http_client.hpp"
#include "monitor/raw_log.hpp"

namespace tavrin::monitor {

// After an accepted upload: adds its seconds to the carry and, for every row name whose carry
// holds a minute or more, adds the whole minutes to that day's summary row (update of the
// first row found, or insert). Minutes go back to the carry when the lookup gets no usable
// answer, the write is refused with a non-success status or is redirected past the limit; they
// are kept out of it when the write's own transport fails otherwise or a gateway answers 502 or
// 504, since the write may have been applied.
void run_daily_summary_pass(const BackendSettings& backend, const std::string& employee_id,
                            HttpClient& http, PendingSummaries& pending, const RawLogBatch& batch,
                            std::int64_t unix_seconds);

}  // namespace tavrin::monitor
