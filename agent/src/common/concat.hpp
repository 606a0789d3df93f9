#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tavrin {

// Joins text pieces into one string with a single allocation. Also the way round GCC 12's false
// -Wrestrict alarm on `"literal" + std::string(...)` in optimised builds.
inline std::string concat(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts) {
        size += part.size();
    }
    std::string joined;
    joined.reserve(size);
    for (const std::string_view part : parts) {
        joined.append(part);
    }
    return joined;
}

}  // namespace tavrin
