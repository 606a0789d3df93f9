#include "monitor/classification.hpp"

#include "json/describe.hpp"
#include "json/read.hpp"

namespace tavrin::monitor {

Result<AppClassificationRow> deserialize_app_classification_row(const nlohmann::json& value) {
    auto fields = json::record_fields(value, "AppClassificationRow", {"process_name", "category"});
    if (!fields) {
        return Failure{fields.error()};
    }
    const nlohmann::json* name_value = (*fields)[0];
    const nlohmann::json* category_value = (*fields)[1];
    if (name_value == nullptr) {
        return Failure{json::missing_field("process_name")};
    }
    auto name = json::read_string(*name_value);
    if (!name) {
        return Failure{name.error()};
    }
    AppClassificationRow row{std::move(name).value(), std::nullopt};
    if (category_value != nullptr) {
        auto category = json::read_optional_string(*category_value);
        if (!category) {
            return Failure{category.error()};
        }
        row.category = std::move(category).value();
    }
    return row;
}

Result<std::vector<AppClassificationRow>> parse_classification_list(std::string_view body) {
    return json::parse_array<AppClassificationRow>(body, deserialize_app_classification_row);
}

}  // namespace tavrin::monitor
