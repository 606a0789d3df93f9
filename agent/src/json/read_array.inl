#pragma once

#include "json/describe.hpp"
#include "json/strict_parse.hpp"

namespace tavrin::json {

template <class T>
Result<std::vector<T>> parse_array(
    std::string_view text, const std::function<Result<T>(const nlohmann::json&)>& read_element) {
    auto parsed = parse_strict(text);
    if (!parsed) {
        return Failure{parsed.error()};
    }
    if (!parsed->is_array()) {
        return Failure{invalid_type(*parsed, "a sequence")};
    }
    std::vector<T> items;
    items.reserve(parsed->size());
    for (const auto& element : *parsed) {
        auto item = read_element(element);
        if (!item) {
            return Failure{item.error()};
        }
        items.push_back(std::move(item).value());
    }
    return items;
}

}  // namespace tavrin::json
