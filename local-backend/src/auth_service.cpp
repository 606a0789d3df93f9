/*
 * Implements password sign-in, refresh-token rotation, user lookup and logout over the auth_users,
 * auth_sessions and auth_refresh_tokens tables, and classifies Authorization headers for the rest
 * of the server. A sign-in checks the password, then writes a session row and a hashed refresh
 * token in one transaction. session_reply then signs an access JWT whose session_id claim ties
 * later calls back to that session row. Refresh, user and logout all work from that claim or from
 * the refresh token's hash, and a session counts as live only while its ended column is zero.
 */
#include "auth_service.hpp"

#include "accounts.hpp"
#include "jwt.hpp"
#include "password_hash.hpp"
#include "server_clock.hpp"
#include "time_text.hpp"

namespace tavrin::backend {

namespace {

HttpReply auth_error(int status, std::string code, std::string message) {
    return HttpReply::json(status, Json{{"code", std::move(code)}, {"msg", std::move(message)}});
}

// Unknown email and wrong password share this reply, so the response does not tell which of the
// two failed.
HttpReply invalid_credentials() {
    return auth_error(400, "invalid_credentials", "Invalid login credentials");
}

HttpReply refresh_not_found() {
    return auth_error(400, "refresh_token_not_found",
                      "Invalid Refresh Token: Refresh Token Not Found");
}

// Whole seconds for JWT iat, exp and verification; e.g. 1,234,567,890,123 microseconds truncates
// to 1,234,567 seconds.
std::int64_t now_seconds() {
    return ServerClock::system_micros() / 1'000'000;
}

// Returns the text after a case-insensitive "Bearer " scheme, e.g. "bearer abc" gives "abc". An
// empty view means no usable token, and a header of just "Bearer " is one, since its length must
// exceed the prefix.
std::string_view bearer_token(std::string_view authorization) {
    constexpr std::string_view kPrefix = "Bearer ";
    if (authorization.size() > kPrefix.size()) {
        std::string lowered(authorization.substr(0, kPrefix.size()));
        for (char& c : lowered) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (lowered == "bearer ") {
            return authorization.substr(kPrefix.size());
        }
    }
    return {};
}

// Both confirmation times reuse created_at, and updated_at falls back to created_at when the
// account has never signed in.
Json user_json(const Account& account) {
    const std::string created = format_timestamp(account.created_at);
    const Json last =
        account.last_sign_in_at ? Json(format_timestamp(*account.last_sign_in_at)) : Json(nullptr);
    return Json{{"id", account.id},
                {"aud", "authenticated"},
                {"role", "authenticated"},
                {"email", account.email},
                {"email_confirmed_at", created},
                {"phone", ""},
                {"confirmed_at", created},
                {"last_sign_in_at", last},
                {"app_metadata", {{"provider", "email"}, {"providers", {"email"}}}},
                {"user_metadata", Json::object()},
                {"identities", Json::array()},
                {"created_at", created},
                {"updated_at", last.is_null() ? Json(created) : last},
                {"is_anonymous", false}};
}

// Gives the value only when the body is an object and the value at key is a JSON string; a number,
// null or missing key gives nullopt.
std::optional<std::string> body_string(const Json& body, const char* key) {
    if (!body.is_object() || !body.contains(key) || !body[key].is_string()) {
        return std::nullopt;
    }
    return body[key].get<std::string>();
}

}  // namespace

// issued_at is in seconds; e.g. issued_at 1000 with access_token_seconds 3600 gives exp and
// expires_at 4600. The refresh token goes to the client in plain text here, while the tables keep
// only its sha256_hex.
HttpReply AuthService::session_reply(const Account& account, const std::string& session_id,
                                     const std::string& refresh_token,
                                     std::int64_t issued_at) const {
    const std::int64_t expires_at = issued_at + settings_.access_token_seconds;
    const Json app_metadata{{"provider", "email"}, {"providers", {"email"}}};
    const Json claims{{"iss", "tavrin-local-backend/auth/v1"},
                      {"sub", account.id},
                      {"aud", "authenticated"},
                      {"exp", expires_at},
                      {"iat", issued_at},
                      {"email", account.email},
                      {"phone", ""},
                      {"app_metadata", app_metadata},
                      {"user_metadata", Json::object()},
                      {"role", "authenticated"},
                      {"aal", "aal1"},
                      {"amr", Json::array({{{"method", "password"}, {"timestamp", issued_at}}})},
                      {"session_id", session_id},
                      {"is_anonymous", false}};
    return HttpReply::json(200, Json{{"access_token", sign_jwt(claims, settings_.jwt_secret)},
                                     {"token_type", "bearer"},
                                     {"expires_in", settings_.access_token_seconds},
                                     {"expires_at", expires_at},
                                     {"refresh_token", refresh_token},
                                     {"user", user_json(account)}});
}

// The trailing return covers a value outside the four enumerators, where no case matches.
const char* Caller::kind_name(Kind kind) {
    switch (kind) {
        case Kind::None:
            return "none";
        case Kind::Anon:
            return "anon";
        case Kind::User:
            return "user";
        case Kind::Invalid:
            return "invalid";
    }
    return "none";
}

// An absent header is Kind::None and a non-Bearer header is Invalid. A verified JWT maps to User
// only with role authenticated and a string sub, and to Anon with role anon.
Caller AuthService::identify(std::string_view authorization) const {
    if (authorization.empty()) {
        return {};
    }
    const std::string_view token = bearer_token(authorization);
    if (token.empty()) {
        return {Caller::Kind::Invalid, {}, {}, "Authorization is not a Bearer token"};
    }
    // The anon key is compared as raw text before any JWT check, so it is accepted without being a
    // verifiable token.
    if (token == settings_.anon_key) {
        return {Caller::Kind::Anon, {}, {}, {}};
    }
    const auto claims = verify_jwt(token, settings_.jwt_secret, now_seconds());
    if (!claims) {
        return {Caller::Kind::Invalid, {}, {}, "JWT invalid or expired"};
    }
    const std::string role = claims->value("role", "");
    if (role == "authenticated" && claims->contains("sub") && (*claims)["sub"].is_string()) {
        return {Caller::Kind::User,
                (*claims)["sub"].get<std::string>(),
                claims->value("email", ""),
                {}};
    }
    if (role == "anon") {
        return {Caller::Kind::Anon, {}, {}, {}};
    }
    return {Caller::Kind::Invalid, {}, {}, "JWT role is not allowed"};
}

// Only the grant_type query parameter picks the grant; if it repeats the last one wins, and a
// missing one ends as unsupported_grant_type.
HttpReply AuthService::token(const QueryParams& params, const std::string& body) {
    std::string grant;
    for (const auto& [key, value] : params) {
        if (key == "grant_type") {
            grant = value;
        }
    }
    if (grant == "password") {
        return password_grant(body);
    }
    if (grant == "refresh_token") {
        return refresh_grant(body);
    }
    return auth_error(400, "unsupported_grant_type", "unsupported_grant_type");
}

HttpReply AuthService::password_grant(const std::string& body_text) {
    // Parses without exceptions; malformed text yields a discarded value instead of throwing.
    const Json body = Json::parse(body_text, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        return auth_error(400, "bad_json", "Could not parse request body as JSON");
    }
    const auto email = body_string(body, "email");
    const auto password = body_string(body, "password");
    // An empty password passes this check and is left to the hash comparison.
    if (!email || email->empty() || !password) {
        return auth_error(400, "validation_failed", "missing email or phone");
    }
    return store_.with_database([&](Database& db) -> HttpReply {
        const auto account = find_account_by_email(db, *email);
        if (!account) {
            (void)verify_password(*password, decoy_password_hash());
            return invalid_credentials();
        }
        if (!verify_password(*password, account->password_hash)) {
            return invalid_credentials();
        }
        // The sign-in time, the session row and the hashed refresh token are written under tx. If
        // any run or the commit fails, the reply is 500 and no tokens are handed out.
        Transaction tx(db);
        const std::int64_t now = ServerClock::system_micros();
        // Session id and refresh token are fresh random values; only the token's hash reaches the
        // database, so it cannot be read back from there.
        const std::string session_id = random_token(16);
        const std::string refresh = random_token(24);
        if (!db.run(
                {"UPDATE auth_users SET last_sign_in_at = ? WHERE id = ?", {now, account->id}}) ||
            !db.run({"INSERT INTO auth_sessions (id, user_id, created_at) VALUES (?, ?, ?)",
                     {session_id, account->id, now}}) ||
            !db.run({"INSERT INTO auth_refresh_tokens (token_hash, session_id) VALUES (?, ?)",
                     {sha256_hex(refresh), session_id}}) ||
            !tx.commit()) {
            return auth_error(500, "unexpected_failure", "could not start a session");
        }
        // The reply reports the new sign-in time without re-reading the row; now is in
        // microseconds and is cut to seconds for the token.
        Account signed_in = *account;
        signed_in.last_sign_in_at = now;
        return session_reply(signed_in, session_id, refresh, now / 1'000'000);
    });
}

HttpReply AuthService::refresh_grant(const std::string& body_text) {
    const Json body = Json::parse(body_text, nullptr, false);
    // A body that fails to parse, is not an object, or lacks a non-empty string refresh_token all
    // end as refresh_token_not_found.
    const auto refresh = body.is_discarded() ? std::nullopt : body_string(body, "refresh_token");
    if (!refresh || refresh->empty()) {
        return refresh_not_found();
    }
    return store_.with_database([&](Database& db) -> HttpReply {
        auto rows =
            db.query({"SELECT t.revoked, s.id, s.user_id, s.ended FROM auth_refresh_tokens t "
                      "JOIN auth_sessions s ON s.id = t.session_id WHERE t.token_hash = ?",
                      {sha256_hex(*refresh)}});
        // Columns are revoked, session id, user id, ended. A token whose session has ended reads
        // as not found, and this runs before the revoked check, so after logout a reused token
        // never reports already used.
        if (!rows || rows->empty() || std::get<std::int64_t>(rows->front()[3]) != 0) {
            return refresh_not_found();
        }
        const SqlRow& row = rows->front();
        // A revoked token whose session is still live was already rotated, so it is refused as
        // already used.
        if (std::get<std::int64_t>(row[0]) != 0) {
            return auth_error(400, "refresh_token_already_used",
                              "Invalid Refresh Token: Already Used");
        }
        const std::string session_id = std::get<std::string>(row[1]);
        const auto account = find_account_by_id(db, std::get<std::string>(row[2]));
        if (!account) {
            return refresh_not_found();
        }
        // Rotation: the presented token is revoked and a new one is bound to the same session in
        // one transaction, so each refresh token works once.
        Transaction tx(db);
        const std::string next = random_token(24);
        if (!db.run({"UPDATE auth_refresh_tokens SET revoked = 1 WHERE token_hash = ?",
                     {sha256_hex(*refresh)}}) ||
            !db.run({"INSERT INTO auth_refresh_tokens (token_hash, session_id) VALUES (?, ?)",
                     {sha256_hex(next), session_id}}) ||
            !tx.commit()) {
            return auth_error(500, "unexpected_failure", "could not refresh the session");
        }
        // The new access token keeps the old session_id, so user and logout keep finding the same
        // session row.
        return session_reply(*account, session_id, next, now_seconds());
    });
}

// Accepts only a verified token with role authenticated and with string sub and session_id claims;
// user and logout rely on this to read those claims without further checks.
std::optional<Json> AuthService::session_claims(std::string_view authorization) const {
    const std::string_view token = bearer_token(authorization);
    auto claims = verify_jwt(token, settings_.jwt_secret, now_seconds());
    if (!claims || claims->value("role", "") != "authenticated" || !(*claims)["sub"].is_string() ||
        !(*claims)["session_id"].is_string()) {
        return std::nullopt;
    }
    return claims;
}

// A missing or non-Bearer header is 401; a token that fails verification or lacks the session
// claims is 403.
HttpReply AuthService::user(std::string_view authorization) {
    if (bearer_token(authorization).empty()) {
        return auth_error(401, "no_authorization", "This endpoint requires a Bearer token");
    }
    const auto claims = session_claims(authorization);
    if (!claims) {
        return auth_error(403, "bad_jwt", "invalid JWT: unable to parse or verify signature");
    }
    return store_.with_database([&](Database& db) -> HttpReply {
        auto rows = db.query(
            {"SELECT ended FROM auth_sessions WHERE id = ? AND user_id = ?",
             {(*claims)["session_id"].get<std::string>(), (*claims)["sub"].get<std::string>()}});
        const auto account = find_account_by_id(db, (*claims)["sub"].get<std::string>());
        // The session must exist for this user and not be ended, and the account must still exist;
        // any miss gives the same 403.
        if (!rows || rows->empty() || std::get<std::int64_t>(rows->front()[0]) != 0 || !account) {
            return auth_error(403, "session_not_found",
                              "Session from session_id claim in JWT does not exist");
        }
        return HttpReply::json(200, user_json(*account));
    });
}

// scope defaults to global and is checked before any write, so an unknown value returns 400
// without touching the database.
HttpReply AuthService::logout(std::string_view authorization, const QueryParams& params) {
    const auto claims = session_claims(authorization);
    if (!claims) {
        return auth_error(401, "bad_jwt", "invalid JWT: unable to parse or verify signature");
    }
    std::string scope = "global";
    for (const auto& [key, value] : params) {
        if (key == "scope") {
            scope = value;
        }
    }
    const std::string user_id = (*claims)["sub"].get<std::string>();
    const std::string session_id = (*claims)["session_id"].get<std::string>();
    SqlStatement end_sessions;
    // global ends all of the user's sessions, local only the token's own session, and others all
    // but the token's own.
    if (scope == "global") {
        end_sessions = {"UPDATE auth_sessions SET ended = 1 WHERE user_id = ?", {user_id}};
    } else if (scope == "local") {
        end_sessions = {"UPDATE auth_sessions SET ended = 1 WHERE id = ?", {session_id}};
    } else if (scope == "others") {
        end_sessions = {"UPDATE auth_sessions SET ended = 1 WHERE user_id = ? AND id <> ?",
                        {user_id, session_id}};
    } else {
        return auth_error(400, "validation_failed",
                          "Parameter scope must be one of global, local, others");
    }
    return store_.with_database([&](Database& db) -> HttpReply {
        Transaction tx(db);
        // The second statement revokes the refresh tokens of every ended session in the table, not
        // only those ended just now; both run in one transaction.
        if (!db.run(end_sessions) ||
            !db.run({"UPDATE auth_refresh_tokens SET revoked = 1 WHERE session_id IN "
                     "(SELECT id FROM auth_sessions WHERE ended = 1)",
                     {}}) ||
            !tx.commit()) {
            return auth_error(500, "unexpected_failure", "could not end the session");
        }
        // Success carries no body.
        return HttpReply::empty(204);
    });
}

}  // namespace tavrin::backend
