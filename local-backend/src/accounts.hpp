#pragma once

#include "common/result.hpp"
#include "database.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tavrin::backend {

struct Account {
    std::string id;
    std::string email;
    std::string password_hash;
    std::int64_t created_at = 0;  // microseconds since the epoch
    std::optional<std::int64_t> last_sign_in_at;
};

// Sign-in accounts in the store's auth tables. E-mail addresses are kept in lower case.
Result<Account, std::string> create_account(Database& db, const std::string& email,
                                            const std::string& password,
                                            const std::optional<std::string>& id,
                                            std::int64_t now_micros);
std::optional<Account> find_account_by_email(Database& db, const std::string& email);
std::optional<Account> find_account_by_id(Database& db, const std::string& id);

std::string lower_email(std::string email);

}  // namespace tavrin::backend
