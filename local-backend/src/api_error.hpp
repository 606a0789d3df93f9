#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tavrin::backend {

using Json = nlohmann::ordered_json;

// An error answer in the shape the REST clients expect: {code, details, hint, message}.
struct ApiError {
    int status = 400;
    std::string code;
    std::string message;
    Json details = nullptr;
    Json hint = nullptr;

    Json to_json() const {
        return Json{{"code", code}, {"details", details}, {"hint", hint}, {"message", message}};
    }
};

inline ApiError bad_request(std::string code, std::string message, Json details = nullptr) {
    return ApiError{400, std::move(code), std::move(message), std::move(details), nullptr};
}

}  // namespace tavrin::backend
