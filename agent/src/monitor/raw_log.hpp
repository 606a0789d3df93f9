#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "monitor/activity.hpp"
#include "monitor/classification.hpp"

namespace tavrin::monitor {

inline constexpr std::string_view kOtherRowName = "Other / Background Apps";
inline constexpr std::string_view kNeutralCategory = "neutral";
inline constexpr std::string_view kProductiveCategory = "productive";

// One row of a raw-log batch.
struct RawLogRow {
    std::string employee_id;
    std::string process_name;  // the row name: "Idle", a classification's name, or the other row
    std::string window_title;
    std::uint32_t duration_seconds = 0;
};

using RowCategories = std::unordered_map<std::string, std::string>;

// What one flush uploads: the rows in order, and each row name's category.
struct RawLogBatch {
    std::vector<RawLogRow> rows;
    RowCategories row_categories;
};

// Groups the running totals into rows: "Idle" as it is, each classified application under its
// classification's name, everything else summed into the other row, which comes last.
RawLogBatch build_raw_log_rows(const std::string& employee_id, const ActivityMap& activity,
                               const std::vector<AppClassificationRow>& classifications);

// Compact JSON object with the keys employee_id, process_name, window_title, duration_seconds.
std::string serialize_raw_log_row(const RawLogRow& row);
// Compact JSON array of rows, in order.
std::string serialize_raw_log_batch(const std::vector<RawLogRow>& rows);

}  // namespace tavrin::monitor
