#pragma once

#include "accounts.hpp"
#include "http_reply.hpp"
#include "query_string.hpp"
#include "store.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::backend {

struct AuthSettings {
    std::string anon_key;    // the public key every request must carry
    std::string jwt_secret;  // signs session tokens; never leaves the server
    std::int64_t access_token_seconds = 3600;
};

// Who a bearer token speaks for.
struct Caller {
    enum class Kind { None, Anon, User, Invalid } kind = Kind::None;
    std::string user_id;
    std::string email;
    std::string problem;  // why an invalid token was refused

    static const char* kind_name(Kind kind);
};

// Password sign-in and sessions, answering as the client library's auth calls expect.
// Token times follow the system clock.
class AuthService {
  public:
    AuthService(Store& store, AuthSettings settings)
        : store_(store), settings_(std::move(settings)) {}

    const AuthSettings& settings() const { return settings_; }

    // The value of an "Authorization" header.
    Caller identify(std::string_view authorization) const;

    HttpReply token(const QueryParams& params, const std::string& body);
    HttpReply user(std::string_view authorization);
    HttpReply logout(std::string_view authorization, const QueryParams& params);

  private:
    HttpReply password_grant(const std::string& body);
    HttpReply refresh_grant(const std::string& body);
    std::optional<Json> session_claims(std::string_view authorization) const;
    HttpReply session_reply(const Account& account, const std::string& session_id,
                            const std::string& refresh_token, std::int64_t issued_at) const;

    Store& store_;
    AuthSettings settings_;
};

}  // namespace tavrin::backend
