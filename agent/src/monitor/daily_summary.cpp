#include "monitor/daily_summary.hpp"

#include "json/describe.hpp"
#include "json/read.hpp"
#include "json/write.hpp"

namespace tavrin::monitor {

std::string serialize_daily_summary_new_row(const DailySummaryNewRow& row) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["employee_id"] = row.employee_id;
    object["app_name"] = row.app_name;
    object["category"] = row.category;
    object["total_minutes"] = row.total_minutes;
    object["date"] = row.date;
    return json::write_compact(object);
}

std::string serialize_daily_summary_update(const DailySummaryUpdate& update) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["total_minutes"] = update.total_minutes;
    return json::write_compact(object);
}

Result<DailySummaryExistingRow> deserialize_daily_summary_existing_row(
    const nlohmann::json& value) {
    static constexpr std::string_view kFieldNames[] = {"id", "total_minutes"};
    auto fields = json::record_fields(value, "DailySummaryExistingRow", {"id", "total_minutes"});
    if (!fields) {
        return Failure{fields.error()};
    }
    std::int64_t numbers[2] = {0, 0};
    for (std::size_t i = 0; i < 2; ++i) {
        if ((*fields)[i] == nullptr) {
            return Failure{json::missing_field(kFieldNames[i])};
        }
        auto number = json::read_i64(*(*fields)[i]);
        if (!number) {
            return Failure{number.error()};
        }
        numbers[i] = *number;
    }
    return DailySummaryExistingRow{numbers[0], numbers[1]};
}

Result<std::vector<DailySummaryExistingRow>> parse_daily_summary_lookup(std::string_view body) {
    return json::parse_array<DailySummaryExistingRow>(body, deserialize_daily_summary_existing_row);
}

void add_to_carry(PendingSummaries& pending, const RawLogBatch& batch) {
    for (const auto& row : batch.rows) {
        auto it = pending.find(row.process_name);
        if (it == pending.end()) {
            auto category = batch.row_categories.find(row.process_name);
            PendingSummary fresh{
                category == batch.row_categories.end() ? std::string() : category->second, 0};
            it = pending.emplace(row.process_name, std::move(fresh)).first;
        }
        it->second.seconds += row.duration_seconds;
    }
}

}  // namespace tavrin::monitor
