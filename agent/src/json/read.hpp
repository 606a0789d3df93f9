#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.hpp"

namespace tavrin::json {

// Typed reads of one value; the error is a description such as
// "invalid type: floating point `1.5`, expected i64".
Result<std::string> read_string(const nlohmann::json& value);
// null reads as nothing; any other non-string is refused.
Result<std::optional<std::string>> read_optional_string(const nlohmann::json& value);
Result<std::int64_t> read_i64(const nlohmann::json& value);
Result<std::uint32_t> read_u32(const nlohmann::json& value);
Result<std::uint8_t> read_u8(const nlohmann::json& value);

// The fields of one record, in the order asked for, read from either of its two JSON forms:
// an object (other keys ignored; absent fields give nullptr) or an array holding exactly one
// value per field. Anything else is refused with a description naming "struct <type_name>".
Result<std::vector<const nlohmann::json*>> record_fields(
    const nlohmann::json& value, std::string_view type_name,
    std::initializer_list<std::string_view> fields);

// Parses `text` strictly as a JSON array and reads each element with `read_element`;
// the first refused element refuses the whole text.
template <class T>
Result<std::vector<T>> parse_array(
    std::string_view text, const std::function<Result<T>(const nlohmann::json&)>& read_element);

}  // namespace tavrin::json

#include "json/read_array.inl"
