#pragma once

#include "api_error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::backend {

std::string base64url_encode(std::string_view bytes);
std::optional<std::string> base64url_decode(std::string_view text);

// HS256 JSON Web Tokens.
std::string sign_jwt(const Json& claims, std::string_view secret);

// The claims of a token whose HS256 signature matches and whose "exp", when present, lies
// after `now_seconds`; nothing otherwise.
std::optional<Json> verify_jwt(std::string_view token, std::string_view secret,
                               std::int64_t now_seconds);

// SHA-256 of the bytes, as lower-case hex.
std::string sha256_hex(std::string_view bytes);

// `count` random bytes as URL-safe text.
std::string random_token(std::size_t count);

// A random (version 4) UUID in its usual text form.
std::string random_uuid();

}  // namespace tavrin::backend
