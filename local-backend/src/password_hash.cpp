/*
 * Hashes and checks passwords through libcrypt's crypt_r with yescrypt settings, comparing results
 * in constant time.
 */
#include "password_hash.hpp"

#include "jwt.hpp"

#include <crypt.h>
#include <openssl/crypto.h>

#include <cstring>
#include <memory>

namespace tavrin::backend {

namespace {

std::optional<std::string> crypt_text(std::string_view password, const char* setting) {
    // An embedded NUL would cut the C string short, so such passwords are refused.
    if (password.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string phrase(password);
    // crypt_data is zeroed before use as crypt_r requires, and it is allocated on the heap because
    // it is large.
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* out = crypt_r(phrase.c_str(), setting, data.get());
    // libcrypt signals failure with a null result or a string starting with '*'.
    if (!out || out[0] == '*') {
        return std::nullopt;
    }
    return std::string(out);
}

}  // namespace

std::optional<std::string> hash_password(std::string_view password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // Cost 0 asks for the default, and a null random source lets libcrypt draw its own salt bytes.
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting)) {
        return std::nullopt;
    }
    return crypt_text(password, setting);
}

bool verify_password(std::string_view password, const std::string& stored_hash) {
    // The stored hash is passed as the setting, so crypt reuses its salt and parameters, and the
    // right password reproduces it byte for byte.
    const auto computed = crypt_text(password, stored_hash.c_str());
    return computed && computed->size() == stored_hash.size() &&
           CRYPTO_memcmp(computed->data(), stored_hash.data(), stored_hash.size()) == 0;
}

const std::string& decoy_password_hash() {
    // Computed once, on the first call, and kept for the life of the process.
    static const std::string hash = hash_password(random_token(24)).value_or("");
    return hash;
}

}  // namespace tavrin::backend
