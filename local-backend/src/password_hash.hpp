#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrin::backend {

// Salted yescrypt hashes (libcrypt); passwords are never stored as given.
std::optional<std::string> hash_password(std::string_view password);
bool verify_password(std::string_view password, const std::string& stored_hash);

// A valid hash of nothing anyone knows, checked when an e-mail is unknown so that a wrong
// address takes as long as a wrong password.
const std::string& decoy_password_hash();

}  // namespace tavrin::backend
