#include "json/read.hpp"

#include <limits>

#include "json/describe.hpp"

namespace tavrin::json {
namespace {

using nlohmann::json;

// Reads an integer of type T; fractions are a type mismatch, integers out of T's range a value one.
template <class T>
Result<T> read_integer(const json& value, std::string_view type_name) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
            return Failure{invalid_value(value, type_name)};
        }
        return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if constexpr (std::numeric_limits<T>::is_signed) {
            if (number < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                number > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
                return Failure{invalid_value(value, type_name)};
            }
        } else {
            if (number < 0 || static_cast<std::uint64_t>(number) > std::numeric_limits<T>::max()) {
                return Failure{invalid_value(value, type_name)};
            }
        }
        return static_cast<T>(number);
    }
    return Failure{invalid_type(value, type_name)};
}

}  // namespace

Result<std::string> read_string(const json& value) {
    if (!value.is_string()) {
        return Failure{invalid_type(value, "a string")};
    }
    return value.get<std::string>();
}

Result<std::optional<std::string>> read_optional_string(const json& value) {
    if (value.is_null()) {
        return std::optional<std::string>{};
    }
    if (!value.is_string()) {
        return Failure{invalid_type(value, "a string")};
    }
    return std::optional<std::string>{value.get<std::string>()};
}

Result<std::int64_t> read_i64(const json& value) {
    return read_integer<std::int64_t>(value, "i64");
}
Result<std::uint32_t> read_u32(const json& value) {
    return read_integer<std::uint32_t>(value, "u32");
}
Result<std::uint8_t> read_u8(const json& value) {
    return read_integer<std::uint8_t>(value, "u8");
}

Result<std::vector<const json*>> record_fields(const json& value, std::string_view type_name,
                                               std::initializer_list<std::string_view> fields) {
    const std::string expectation = struct_expectation(type_name, fields.size());
    std::vector<const json*> found;
    found.reserve(fields.size());
    if (value.is_object()) {
        for (std::string_view field : fields) {
            auto it = value.find(std::string(field));
            found.push_back(it == value.end() ? nullptr : &*it);
        }
        return found;
    }
    if (value.is_array()) {
        if (value.size() != fields.size()) {
            return Failure{invalid_length(value.size(), expectation)};
        }
        for (const auto& element : value) {
            found.push_back(&element);
        }
        return found;
    }
    return Failure{invalid_type(value, "struct " + std::string(type_name))};
}

}  // namespace tavrin::json
