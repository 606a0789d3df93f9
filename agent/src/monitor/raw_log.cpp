#include "monitor/raw_log.hpp"

#include <nlohmann/json.hpp>

#include "json/write.hpp"
#include "monitor/classification_matcher.hpp"

namespace tavrin::monitor {

RawLogBatch build_raw_log_rows(const std::string& employee_id, const ActivityMap& activity,
                               const std::vector<AppClassificationRow>& classifications) {
    RawLogBatch batch;
    const ClassificationMatcher matcher(classifications);
    std::uint32_t other_seconds = 0;
    std::string other_title;

    for (const auto& [key, entry] : activity) {
        // Every entry holds at least one title; the guard only keeps a broken map harmless.
        const std::string first_title = entry.titles.empty() ? std::string() : entry.titles.front();
        if (key == kIdleKey) {
            batch.rows.push_back({employee_id, key, first_title, entry.seconds});
            batch.row_categories[std::string(kIdleKey)] = kNeutralCategory;
        } else if (const AppClassificationRow* c = matcher.match(key, entry.titles)) {
            batch.rows.push_back({employee_id, c->process_name, first_title, entry.seconds});
            batch.row_categories[c->process_name] =
                c->category ? *c->category : std::string(kProductiveCategory);
        } else {
            other_seconds += entry.seconds;
            other_title = first_title;
        }
    }
    if (other_seconds != 0) {
        batch.rows.push_back({employee_id, std::string(kOtherRowName), other_title, other_seconds});
        batch.row_categories[std::string(kOtherRowName)] = kNeutralCategory;
    }
    return batch;
}

namespace {

nlohmann::ordered_json to_json(const RawLogRow& row) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["employee_id"] = row.employee_id;
    object["process_name"] = row.process_name;
    object["window_title"] = row.window_title;
    object["duration_seconds"] = row.duration_seconds;
    return object;
}

}  // namespace

std::string serialize_raw_log_row(const RawLogRow& row) {
    return json::write_compact(to_json(row));
}

std::string serialize_raw_log_batch(const std::vector<RawLogRow>& rows) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& row : rows) {
        array.push_back(to_json(row));
    }
    return json::write_compact(array);
}

}  // namespace tavrin::monitor
