/*
 * Signs and checks HS256 tokens using OpenSSL's HMAC, and also provides unpadded base64url coding,
 * SHA-256 hex digests, random tokens and random UUIDs. sign_jwt and verify_jwt share hmac_sha256
 * and the base64url pair, so a token built here verifies here with the same secret.
 */
#include "jwt.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace tavrin::backend {

namespace {

// The 64 base64url digits in value order; index 62 is '-' and 63 is '_'.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string hmac_sha256(std::string_view data, std::string_view key) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length);
    return std::string(reinterpret_cast<const char*>(out), length);
}

}  // namespace

std::string base64url_encode(std::string_view bytes) {
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        // Only bits not yet emitted are read, so older bits shifted out of the 32-bit buffer do no
        // harm. For "M" (0x4D), the first six bits give 19, 'T', and the two left over are padded
        // to 16, 'Q', giving "TQ" with no '=' padding.
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(buffer >> bits) & 0x3F];
        }
    }
    if (bits > 0) {
        out += kAlphabet[(buffer << (6 - bits)) & 0x3F];
    }
    return out;
}

std::optional<std::string> base64url_decode(std::string_view text) {
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        // Searching exactly 64 characters leaves out the array's terminating NUL, so both '\0' and
        // '=' are rejected.
        const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
        if (!at) {
            return std::nullopt;
        }
        buffer = (buffer << 6) | static_cast<std::uint32_t>(at - kAlphabet);
        bits += 6;
        // Leftover bits fewer than eight at the end are dropped, which undoes the encoder's padded
        // final digit.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

std::string sign_jwt(const Json& claims, std::string_view secret) {
    // The header text is fixed, so every token signed here names HS256.
    const std::string header = base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
    const std::string payload = base64url_encode(claims.dump());
    const std::string signing_input = header + "." + payload;
    return signing_input + "." + base64url_encode(hmac_sha256(signing_input, secret));
}

std::optional<Json> verify_jwt(std::string_view token, std::string_view secret,
                               std::int64_t now_seconds) {
    // A token must contain exactly two dots, separating header, payload and signature.
    const std::size_t first = token.find('.');
    const std::size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    // The signature is checked before the header or payload is decoded or parsed, and
    // CRYPTO_memcmp compares it in constant time.
    const auto signature = base64url_decode(token.substr(second + 1));
    const std::string expected = hmac_sha256(token.substr(0, second), secret);
    if (!signature || signature->size() != expected.size() ||
        CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0) {
        return std::nullopt;
    }
    const auto header_text = base64url_decode(token.substr(0, first));
    const auto payload_text = base64url_decode(token.substr(first + 1, second - first - 1));
    if (!header_text || !payload_text) {
        return std::nullopt;
    }
    // Parsing without exceptions yields a discarded value on bad JSON, which then fails the
    // is_object checks below.
    const Json header = Json::parse(*header_text, nullptr, false);
    Json claims = Json::parse(*payload_text, nullptr, false);
    if (!header.is_object() || header.value("alg", "") != "HS256" || !claims.is_object()) {
        return std::nullopt;
    }
    if (claims.contains("exp")) {
        const Json& exp = claims["exp"];
        // A non-numeric exp is rejected, and an exp equal to now_seconds already counts as
        // expired.
        if (!exp.is_number() || exp.get<double>() <= static_cast<double>(now_seconds)) {
            return std::nullopt;
        }
    }
    return claims;
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Two hex digits per byte, high nibble first, so 32 digest bytes give 64 characters.
    for (unsigned char b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

std::string random_token(std::size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("no random bytes available");
    }
    // Four characters per three bytes, rounded up: 24 bytes give 32 characters.
    return base64url_encode(bytes);
}

std::string random_uuid() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) {
        throw std::runtime_error("no random bytes available");
    }
    // Sets the version nibble to 4 and the top two bits of byte 8 to binary 10, the standard UUID
    // variant.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out += '-';
        }
        out += kHex[b[i] >> 4];
        out += kHex[b[i] & 0x0F];
    }
    return out;
}

}  // namespace tavrin::backend
