/*
 * Creates and looks up sign-in accounts in the auth_users table. create_account checks the address
 * and password, hashes the password, lower-cases the address and inserts a row; the lookup by
 * address lower-cases it the same way so it matches what was stored, and both lookups share one
 * helper that maps the first matching row to an Account.
 */
#include "accounts.hpp"

#include "jwt.hpp"
#include "password_hash.hpp"

#include <algorithm>
#include <cctype>

namespace tavrin::backend {

namespace {

// The column name is joined into the statement text while the value is bound as a parameter; the
// callers here pass only the fixed names email and id. A failed query and an empty result both
// give nullopt.
std::optional<Account> find_account(Database& db, const char* column, const std::string& value) {
    auto rows = db.query({std::string("SELECT id, email, password_hash, created_at, "
                                      "last_sign_in_at FROM auth_users WHERE ") +
                              column + " = ?",
                          {value}});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    const SqlRow& r = rows->front();
    Account account{std::get<std::string>(r[0]), std::get<std::string>(r[1]),
                    std::get<std::string>(r[2]), std::get<std::int64_t>(r[3]), std::nullopt};
    if (!is_null(r[4])) {
        account.last_sign_in_at = std::get<std::int64_t>(r[4]);
    }
    return account;
}

}  // namespace

// Each byte goes through std::tolower, cast via unsigned char so bytes above 127 are valid
// arguments; in the default C locale only ASCII letters change.
std::string lower_email(std::string email) {
    std::transform(email.begin(), email.end(), email.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return email;
}

Result<Account, std::string> create_account(Database& db, const std::string& email,
                                            const std::string& password,
                                            const std::optional<std::string>& id,
                                            std::int64_t now_micros) {
    // Only a non-empty address containing an @ is required, so a@ passes.
    if (email.empty() || email.find('@') == std::string::npos) {
        return fail("an account needs an e-mail address, got \"" + email + "\"");
    }
    if (password.empty()) {
        return fail("the account " + email + " needs a password");
    }
    auto hash = hash_password(password);
    if (!hash) {
        return fail("cannot hash the password of " + email);
    }
    // The given id is used when present, otherwise a random UUID; created_at is the caller's
    // now_micros and last_sign_in_at starts empty.
    Account account{id.value_or(random_uuid()), lower_email(email), *hash, now_micros,
                    std::nullopt};
    auto r =
        db.run({"INSERT INTO auth_users (id, email, password_hash, created_at) VALUES (?, ?, ?, ?)",
                {account.id, account.email, account.password_hash, account.created_at}});
    // Any failed insert, including one the database rejects, gives the database's message after
    // the address as the caller passed it.
    if (!r) {
        return fail("cannot add the account " + email + ": " + r.error().message);
    }
    return account;
}

std::optional<Account> find_account_by_email(Database& db, const std::string& email) {
    return find_account(db, "email", lower_email(email));
}

std::optional<Account> find_account_by_id(Database& db, const std::string& id) {
    return find_account(db, "id", id);
}

}  // namespace tavrin::backend
