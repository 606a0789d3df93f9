#pragma once

#include "api_error.hpp"

#include <string>
#include <utility>
#include <vector>

namespace tavrin::backend {

// What a service answers; the HTTP layer adds the shared headers (CORS) and sends it.
struct HttpReply {
    int status = 200;
    std::string content_type;  // empty when there is no body
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    static HttpReply json(int status, const Json& value) {
        return {status,
                "application/json; charset=utf-8",
                value.dump(-1, ' ', false, Json::error_handler_t::replace),
                {}};
    }
    static HttpReply error(const ApiError& e) { return json(e.status, e.to_json()); }
    static HttpReply empty(int status) { return {status, {}, {}, {}}; }
};

}  // namespace tavrin::backend
