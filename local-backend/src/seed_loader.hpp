#pragma once

#include "api_error.hpp"
#include "common/result.hpp"
#include "store.hpp"

#include <cstdint>
#include <string>

namespace tavrin::backend {

struct SeedSummary {
    int users = 0;
    int rows = 0;
};

// Loads {"users": [{"email", "password", "id"?}], "tables": {"<table>": [rows]}} in one
// transaction: all of it or nothing. Rows go through the same checks as REST inserts.
Result<SeedSummary, std::string> load_seed(Store& store, const Json& seed, std::int64_t now_micros);

Result<Json, std::string> read_json_file(const std::string& path);

}  // namespace tavrin::backend
