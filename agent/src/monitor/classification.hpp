#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common/result.hpp"

namespace tavrin::monitor {

// One entry of the backend's classification list.
struct AppClassificationRow {
    std::string process_name;             // looked for in process names and titles; the row name
    std::optional<std::string> category;  // none counts as "productive"
};

// An object ("process_name" required, "category" a string or null, other keys ignored) or an
// array of exactly the two values in that order.
Result<AppClassificationRow> deserialize_app_classification_row(const nlohmann::json& value);

// The whole answer: one JSON array of rows and nothing but blanks after it.
Result<std::vector<AppClassificationRow>> parse_classification_list(std::string_view body);

}  // namespace tavrin::monitor
