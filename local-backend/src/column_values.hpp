#pragma once

#include "api_error.hpp"
#include "common/result.hpp"
#include "schema.hpp"
#include "sql_value.hpp"

#include <string_view>

namespace tavrin::backend {

// Conversions between the outside forms of a column's values (query text, JSON) and the form
// stored in SQLite: BigInt and Boolean as integers, TimestampTz as microseconds since the epoch,
// Date, Time, Text and Json as text.

// A value written in a query filter, e.g. the "5" of id=eq.5.
Result<SqlValue, ApiError> value_from_text(const Column& column, std::string_view text);

// A value of a JSON request body.
Result<SqlValue, ApiError> value_from_json(const Column& column, const Json& value);

// The stored value as the client reads it.
Json value_to_json(const Column& column, const SqlValue& value);

}  // namespace tavrin::backend
