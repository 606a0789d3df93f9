#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tavrin::json {

// Error descriptions in the reader's usual wording, e.g.
//   invalid type: integer `5`, expected a string
//   invalid length 0, expected struct AppConfig with 1 element
//   missing field `employee_id`

// How a value appears in a description: "integer `5`", "string \"x\"", "null", "map", ...
std::string describe_unexpected(const nlohmann::json& value);

std::string invalid_type(const nlohmann::json& value, std::string_view expected);
std::string invalid_value(const nlohmann::json& value, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view field);
std::string duplicate_field(std::string_view field);

// "struct AppConfig with 1 element" / "struct AppClassificationRow with 2 elements".
std::string struct_expectation(std::string_view type_name, std::size_t field_count);

}  // namespace tavrin::json
