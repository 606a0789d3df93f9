#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/backend_settings.hpp"
#include "monitor/http_client.hpp"

namespace tavrin::monitor {

// The REST requests of the tracking task, headers in the order the backend expects them.
HttpRequest classification_list_request(const BackendSettings& backend);
HttpRequest raw_log_insert_request(const BackendSettings& backend, std::string batch_json);
HttpRequest daily_summary_lookup_request(const BackendSettings& backend,
                                         std::string_view employee_id, std::string_view app_name,
                                         std::string_view date);
HttpRequest daily_summary_update_request(const BackendSettings& backend, std::int64_t id,
                                         std::string update_json);
HttpRequest daily_summary_insert_request(const BackendSettings& backend, std::string rows_json);

}  // namespace tavrin::monitor
