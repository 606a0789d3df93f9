#pragma once

#include "api_error.hpp"
#include "common/result.hpp"
#include "query_string.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::backend {

enum class FilterOp { Eq, Lt, Lte, Gt, Gte, Like, In };

// column=op.value; `values` holds one value, or the list of an "in" filter.
struct Filter {
    std::string column;
    FilterOp op;
    std::vector<std::string> values;
};

struct OrderTerm {
    std::string column;
    bool descending = false;
    std::optional<bool> nulls_first;  // unset: nulls last ascending, first descending
};

// The parsed query of a REST table request, not yet checked against the schema.
struct RestQuery {
    std::vector<std::string> select;  // column names or "*"; empty means "*"
    std::vector<Filter> filters;      // all must hold
    std::vector<OrderTerm> order;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
    std::optional<std::vector<std::string>> columns;  // the insert's column list
};

Result<RestQuery, ApiError> parse_rest_query(const QueryParams& params);

}  // namespace tavrin::backend
