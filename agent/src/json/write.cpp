#include "json/write.hpp"

namespace tavrin::json {

std::string write_compact(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', /*ensure_ascii=*/false,
                      nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tavrin::json
