#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace tavrin::backend {

// A value as SQLite stores it: NULL, an integer or text. Every value reaches SQL as a bound
// parameter, never as part of the statement text.
using SqlValue = std::variant<std::monostate, std::int64_t, std::string>;

inline bool is_null(const SqlValue& v) {
    return std::holds_alternative<std::monostate>(v);
}

}  // namespace tavrin::backend
