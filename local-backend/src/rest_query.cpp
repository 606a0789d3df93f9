/*
 * Parses the query-string parameters of a table request into a RestQuery. parse_rest_query walks
 * the key/value pairs in order: the reserved keys select, order, limit, offset and columns each go
 * to their own parser, and every other key is read as a filter on the column of that name. Each
 * helper returns its parsed value or an ApiError with code PGRST100, and the first failure ends
 * the walk. Names are only checked for their form here; none is looked up in a table.
 */
#include "rest_query.hpp"

#include <charconv>
#include <string_view>

namespace tavrin::backend {

namespace {

// The message puts the whole parsed text in parentheses inside literal double quotes, e.g. what
// "order" and text "x.up" give "failed to parse order (x.up)" with the quotes; empty details
// become JSON null.
ApiError parse_error(std::string what, std::string_view text, std::string details = {}) {
    return bad_request("PGRST100", "\"failed to parse " + what + " (" + std::string(text) + ")\"",
                       details.empty() ? Json(nullptr) : Json(details));
}

// Always yields at least one part and keeps empty parts: "a,,b" gives "a", "", "b"; "" gives one
// empty part; "a," gives "a", "". Because of this an empty item reaches column_name and is
// rejected there.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t at = text.find(sep);
        // When no separator is left, `at` is npos and substr takes the whole remaining text as the
        // last part.
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

// A column name as written in select, order or columns: plain or in double quotes.
std::optional<std::string> column_name(std::string_view text) {
    // A quoted name has its outer quotes stripped, and any quote left inside rejects it; a lone
    // quote character is one byte long and falls through to the plain check, which rejects it.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
        if (text.find('"') != std::string_view::npos) {
            return std::nullopt;
        }
        return std::string(text);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Plain names are letters, digits and "_"; aliases, casts, JSON paths and embedded
    // resources are not served.
    for (char c : text) {
        // Only ASCII letters, digits and underscore pass, so a non-ASCII byte or a dot rejects the
        // name.
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word) {
            return std::nullopt;
        }
    }
    return std::string(text);
}

// Empty text gives an empty list. "*" may stand beside names, e.g. "id,*,name" gives ["id", "*",
// "name"]; "id,a.b" fails with the detail "unsupported select item: a.b".
Result<std::vector<std::string>, ApiError> parse_select(std::string_view text) {
    std::vector<std::string> items;
    if (text.empty()) {
        return items;
    }
    for (std::string_view item : split(text, ',')) {
        if (item == "*") {
            items.emplace_back("*");
            continue;
        }
        auto name = column_name(item);
        if (!name) {
            return Failure{
                parse_error("select", text, "unsupported select item: " + std::string(item))};
        }
        items.push_back(std::move(*name));
    }
    return items;
}

// The list of an "in" filter: "(a,b,\"c,d\")"; quoted items may escape with a backslash.
Result<std::vector<std::string>, ApiError> parse_in_list(std::string_view text,
                                                         std::string_view whole) {
    // The list must be wrapped in parentheses; errors quote `whole`, the full filter text, not
    // just the list. "()" gives an empty list.
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
        return Failure{parse_error("filter", whole)};
    }
    text = text.substr(1, text.size() - 2);
    std::vector<std::string> values;
    if (text.empty()) {
        return values;
    }
    std::size_t i = 0;
    while (true) {
        std::string value;
        if (i < text.size() && text[i] == '"') {
            ++i;
            bool closed = false;
            // Inside quotes a backslash takes the next character literally, so a backslash-escaped
            // quote or comma joins the value. A backslash as the very last character is kept as
            // is, and the missing closing quote then fails the item.
            while (i < text.size()) {
                const char c = text[i++];
                if (c == '\\' && i < text.size()) {
                    value += text[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            // After the closing quote only a comma or the end may follow, so "(\"a\"b)" is
            // rejected.
            if (!closed || (i < text.size() && text[i] != ',')) {
                return Failure{parse_error("filter", whole)};
            }
        } else {
            // An unquoted item runs to the next comma, spaces included; a quote inside it rejects
            // the list.
            const std::size_t comma = text.find(',', i);
            const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
            value = std::string(text.substr(i, end - i));
            if (value.find('"') != std::string::npos) {
                return Failure{parse_error("filter", whole)};
            }
            i = end;
        }
        values.push_back(std::move(value));
        // Trace "(a,\"b,c\")": the inner text is a,"b,c"; "a" ends at 1, the comma moves i to 2,
        // the quoted item gives "b,c" and ends at 7, the size, so the result is ["a", "b,c"].
        if (i >= text.size()) {
            return values;
        }
        ++i;  // the comma
        // A trailing comma adds a final empty value: "(a,)" gives ["a", ""]. A leading comma gives
        // an empty first item: "(,a)" gives ["", "a"].
        if (i == text.size()) {
            values.emplace_back();
            return values;
        }
    }
}

Result<Filter, ApiError> parse_filter(const std::string& column, std::string_view text) {
    // The operator is the text before the first dot and the value is everything after it, dots
    // included: "eq.1.5" gives op eq and value "1.5". Text without a dot is rejected.
    const std::size_t dot = text.find('.');
    const std::string_view op = text.substr(0, dot);
    const std::string_view value =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (dot == std::string_view::npos) {
        return Failure{parse_error("filter", text)};
    }
    struct Named {
        std::string_view name;
        FilterOp op;
    };
    // Operator names match exactly and case-sensitively, so "EQ" or any name not listed fails with
    // "unsupported operator".
    static constexpr Named kOps[] = {{"eq", FilterOp::Eq},   {"lt", FilterOp::Lt},
                                     {"lte", FilterOp::Lte}, {"gt", FilterOp::Gt},
                                     {"gte", FilterOp::Gte}, {"like", FilterOp::Like},
                                     {"in", FilterOp::In}};
    for (const auto& named : kOps) {
        if (named.name != op) {
            continue;
        }
        Filter filter{column, named.op, {}};
        if (named.op == FilterOp::In) {
            auto list = parse_in_list(value, text);
            if (!list) {
                return Failure{list.error()};
            }
            filter.values = std::move(*list);
        } else {
            // Operators other than in keep their value untouched as the single entry of `values`.
            filter.values.emplace_back(value);
        }
        return filter;
    }
    return Failure{parse_error("filter", text, "unsupported operator: " + std::string(op))};
}

// Each comma item is column, then optionally asc or desc in second place only, then optionally
// nullsfirst or nullslast. "name.desc.nullslast" sets descending and nulls_first false;
// "name.nullsfirst" stays ascending with nulls_first true; "name.asc.desc" fails because desc is
// in third place. nulls_first stays unset when not given. Empty text fails, since its one empty
// part is no column name.
Result<std::vector<OrderTerm>, ApiError> parse_order(std::string_view text) {
    std::vector<OrderTerm> terms;
    for (std::string_view item : split(text, ',')) {
        const auto parts = split(item, '.');
        auto name = column_name(parts[0]);
        if (!name || parts.size() > 3) {
            return Failure{parse_error("order", text)};
        }
        OrderTerm term{std::move(*name), false, std::nullopt};
        for (std::size_t i = 1; i < parts.size(); ++i) {
            if (parts[i] == "asc" && i == 1) {
                term.descending = false;
            } else if (parts[i] == "desc" && i == 1) {
                term.descending = true;
            } else if (parts[i] == "nullsfirst") {
                term.nulls_first = true;
            } else if (parts[i] == "nullslast") {
                term.nulls_first = false;
            } else {
                return Failure{parse_error("order", text)};
            }
        }
        terms.push_back(std::move(term));
    }
    return terms;
}

// The whole text must be a non-negative decimal that fits in int64: "10abc" fails the end check, a
// leading '+' or space fails from_chars, and a value too large gives result_out_of_range. `what`
// is the key, so a bad limit reads "failed to parse limit (...)".
Result<std::int64_t, ApiError> parse_count(std::string_view what, std::string_view text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value < 0) {
        return Failure{parse_error(std::string(what), text)};
    }
    return value;
}

// Every item must be a column name; "*" and empty items are rejected, so empty text fails.
Result<std::vector<std::string>, ApiError> parse_columns(std::string_view text) {
    std::vector<std::string> names;
    for (std::string_view item : split(text, ',')) {
        auto name = column_name(item);
        if (!name) {
            return Failure{parse_error("columns", text)};
        }
        names.push_back(std::move(*name));
    }
    return names;
}

}  // namespace

// Every key and value is checked for UTF-8 before any parsing. A repeated reserved key overwrites
// the earlier value, while repeated filter keys add up, e.g. "age=gt.1&age=lt.5" gives two filters
// in that order. Keys match case-sensitively, so "Select" becomes a filter on a column named
// Select.
Result<RestQuery, ApiError> parse_rest_query(const QueryParams& params) {
    RestQuery query;
    for (const auto& [key, value] : params) {
        if (!is_valid_utf8(key) || !is_valid_utf8(value)) {
            return Failure{bad_request("PGRST100", "query is not valid UTF-8")};
        }
        if (key == "select") {
            auto select = parse_select(value);
            if (!select) {
                return Failure{select.error()};
            }
            query.select = std::move(*select);
        } else if (key == "order") {
            auto order = parse_order(value);
            if (!order) {
                return Failure{order.error()};
            }
            query.order = std::move(*order);
        } else if (key == "limit" || key == "offset") {
            auto count = parse_count(key, value);
            if (!count) {
                return Failure{count.error()};
            }
            (key == "limit" ? query.limit : query.offset) = *count;
        } else if (key == "columns") {
            auto columns = parse_columns(value);
            if (!columns) {
                return Failure{columns.error()};
            }
            query.columns = std::move(*columns);
        } else {
            auto filter = parse_filter(key, value);
            if (!filter) {
                return Failure{filter.error()};
            }
            query.filters.push_back(std::move(*filter));
        }
    }
    return query;
}

}  // namespace tavrin::backend
