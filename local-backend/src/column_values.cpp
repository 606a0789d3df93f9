/*
 * Converts column values between filter text, JSON bodies and stored SQL values, picking the
 * conversion by the column's declared type. value_from_json hands JSON strings to value_from_text,
 * so a body may write "5" for a BigInt column just as a filter does. value_to_json reverses the
 * stored form when rows are read back. Bad input becomes a bad_request ApiError with a
 * SQLSTATE-style code.
 */
#include "column_values.hpp"

#include "time_text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace tavrin::backend {

namespace {

// Date, Time and TimestampTz columns get code 22007 and the rest 22P02; the message quotes the
// offending text.
ApiError invalid_input(const Column& column, std::string_view text) {
    const bool datetime = column.type == ColumnType::Date || column.type == ColumnType::Time ||
                          column.type == ColumnType::TimestampTz;
    return bad_request(datetime ? "22007" : "22P02", std::string("invalid input syntax for type ") +
                                                         type_name(column.type) + ": \"" +
                                                         std::string(text) + "\"");
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// from_chars rejects a leading '+', so it is stripped first; the whole text must be consumed and
// fit in int64. E.g. "+42" gives 42 and "-7" gives -7, while "4x", "+" and "" give nullopt.
std::optional<std::int64_t> parse_integer(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        return std::nullopt;
    }
    return value;
}

// Case-insensitive: "TRUE", "Yes" and "1" give true; anything outside the two lists gives nullopt.
std::optional<bool> parse_boolean(std::string_view text) {
    const std::string t = lower_ascii(text);
    if (t == "true" || t == "t" || t == "yes" || t == "y" || t == "on" || t == "1") {
        return true;
    }
    if (t == "false" || t == "f" || t == "no" || t == "n" || t == "off" || t == "0") {
        return false;
    }
    return std::nullopt;
}

}  // namespace

Result<SqlValue, ApiError> value_from_text(const Column& column, std::string_view text) {
    switch (column.type) {
        case ColumnType::Text:
            return SqlValue(std::string(text));
        case ColumnType::BigInt:
            if (auto v = parse_integer(text)) {
                return SqlValue(*v);
            }
            break;
        case ColumnType::Boolean:
            if (auto v = parse_boolean(text)) {
                // Booleans are stored as 1 or 0.
                return SqlValue(std::int64_t{*v ? 1 : 0});
            }
            break;
        case ColumnType::Date:
            if (auto v = parse_date(text)) {
                return SqlValue(*v);
            }
            break;
        case ColumnType::Time:
            if (auto v = parse_time_of_day(text)) {
                return SqlValue(*v);
            }
            break;
        case ColumnType::TimestampTz:
            if (auto v = parse_timestamp(text)) {
                return SqlValue(*v);
            }
            break;
        case ColumnType::Json: {
            // Valid JSON is stored re-serialised, so the input's whitespace and formatting are not
            // kept.
            const Json parsed = Json::parse(text, nullptr, false);
            if (!parsed.is_discarded()) {
                return SqlValue(parsed.dump());
            }
            return Failure{bad_request("22P02", "invalid input syntax for type json")};
        }
    }
    return Failure{invalid_input(column, text)};
}

Result<SqlValue, ApiError> value_from_json(const Column& column, const Json& value) {
    // JSON null becomes SQL NULL for any column type.
    if (value.is_null()) {
        return SqlValue{};
    }
    // A Json column stores any value as JSON text, strings included, which keep their quotes.
    if (column.type == ColumnType::Json) {
        return SqlValue(value.dump());
    }
    if (value.is_string()) {
        return value_from_text(column, value.get_ref<const std::string&>());
    }
    switch (column.type) {
        case ColumnType::Text:
            // Non-string values in a Text column are stored as their JSON text, e.g. 5 becomes "5"
            // and true becomes "true".
            return SqlValue(value.dump());
        case ColumnType::BigInt:
            // Only integral JSON numbers fit, so 5.0 is refused; an unsigned value above INT64_MAX
            // is refused rather than wrapped.
            if (value.is_number_integer() &&
                (value.is_number_unsigned() ? value.get<std::uint64_t>() <= INT64_MAX : true)) {
                return SqlValue(value.get<std::int64_t>());
            }
            break;
        case ColumnType::Boolean:
            if (value.is_boolean()) {
                return SqlValue(std::int64_t{value.get<bool>() ? 1 : 0});
            }
            break;
        // Date, Time and TimestampTz accept only strings, so any other JSON kind fails here.
        default:
            break;
    }
    return Failure{invalid_input(column, value.dump())};
}

// Expects the stored variant to match the column type, as the functions above write it. Boolean
// reads nonzero as true, and TimestampTz microseconds are formatted back to text.
Json value_to_json(const Column& column, const SqlValue& value) {
    if (is_null(value)) {
        return nullptr;
    }
    switch (column.type) {
        case ColumnType::BigInt:
            return std::get<std::int64_t>(value);
        case ColumnType::Boolean:
            return std::get<std::int64_t>(value) != 0;
        case ColumnType::TimestampTz:
            return format_timestamp(std::get<std::int64_t>(value));
        case ColumnType::Json:
            return Json::parse(std::get<std::string>(value), nullptr, false);
        default:
            return std::get<std::string>(value);
    }
}

}  // namespace tavrin::backend
