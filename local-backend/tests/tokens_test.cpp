/*
 * Checks the token and password helpers. sign_jwt and verify_jwt round-trip claims under a shared
 * secret, with the current time in seconds passed in by the caller. base64url encoding round-trips
 * arbitrary bytes, and hash_password produces salted strings that verify_password accepts only for
 * exactly the same input.
 */
#include "jwt.hpp"
#include "password_hash.hpp"

#include <gtest/gtest.h>

namespace tavrin::backend {
namespace {

constexpr const char* kSecret = "tavrin-local-development-jwt-secret-not-for-production";
// This key must verify against kSecret at the time used below, so changing either constant breaks
// the first test.
constexpr const char* kAnonKey =
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJ0YXZyaW4tbG9jYWwtYmFja2VuZCIsInJlZiI6InRh"
    "dnJpbi1sb2NhbCIsInJvbGUiOiJhbm9uIiwiaWF0IjoxNzY1OTI5NjAwLCJleHAiOjIwODE1NDg4MDB9.aNnayzaaP"
    "riSjQhVL2HENiAtF8XGN2gwataETutk_h0";

TEST(Jwt, TheDefaultKeyIsSignedWithTheDevelopmentSecret) {
    const auto claims = verify_jwt(kAnonKey, kSecret, 1797476645);
    ASSERT_TRUE(claims.has_value());
    EXPECT_EQ((*claims)["role"], "anon");
}

TEST(Jwt, SignedTokensVerifyAndTamperedOnesDoNot) {
    const std::string token =
        sign_jwt(Json{{"sub", "u1"}, {"role", "authenticated"}, {"exp", 2000}}, kSecret);
    EXPECT_TRUE(verify_jwt(token, kSecret, 1999).has_value());
    // Expiry is exclusive: a token with exp 2000 is accepted at 1999 and rejected at 2000.
    EXPECT_FALSE(verify_jwt(token, kSecret, 2000).has_value()) << "expired";
    EXPECT_FALSE(verify_jwt(token, "another secret", 1999).has_value());

    // The two dots split the token into header, payload and signature. A new payload spliced in
    // with the old signature must fail verification.
    const std::size_t dot = token.find('.');
    const std::size_t dot2 = token.find('.', dot + 1);
    const std::string forged_payload =
        base64url_encode(R"({"sub":"admin","role":"authenticated","exp":2000})");
    EXPECT_FALSE(
        verify_jwt(token.substr(0, dot + 1) + forged_payload + token.substr(dot2), kSecret, 1999));
    // The substring keeps the payload and its trailing dot but no signature, and is paired with a
    // header naming the none algorithm. Such a token must be refused.
    const std::string unsigned_token =
        base64url_encode(R"({"alg":"none","typ":"JWT"})") + "." + token.substr(dot + 1, dot2 - dot);
    EXPECT_FALSE(verify_jwt(unsigned_token, kSecret, 1999).has_value());
    // Inputs with the wrong number of segments or undecodable segments fail even at time 0.
    for (const char* junk : {"", "a.b", "a.b.c.d", "...", "x.y.z"}) {
        EXPECT_FALSE(verify_jwt(junk, kSecret, 0).has_value()) << junk;
    }
}

TEST(Jwt, Base64UrlRoundTrips) {
    for (const std::string& bytes :
         std::vector<std::string>{"", "f", "fo", "foo", "foob", std::string("\x00\xff\xfe", 3)}) {
        EXPECT_EQ(base64url_decode(base64url_encode(bytes)), bytes);
    }
    // + and / are outside the url-safe alphabet, so decoding them fails.
    EXPECT_FALSE(base64url_decode("ab+/").has_value());
}

TEST(PasswordHash, StoresASaltedHashThatVerifiesOnlyTheSamePassword) {
    const auto first = hash_password("correct horse");
    const auto second = hash_password("correct horse");
    ASSERT_TRUE(first && second);
    // Hashes carry the $y$ prefix. Two hashes of one password differ, which shows each hash gets
    // its own salt.
    EXPECT_EQ(first->rfind("$y$", 0), 0u);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->find("correct horse"), std::string::npos);
    EXPECT_TRUE(verify_password("correct horse", *first));
    EXPECT_FALSE(verify_password("correct horse ", *first));
    EXPECT_FALSE(verify_password("", *first));
    // An embedded NUL followed by extra bytes must not match, so the whole length of the password
    // counts.
    EXPECT_FALSE(verify_password(std::string("correct horse\0x", 15), *first));
    EXPECT_FALSE(verify_password("anything", decoy_password_hash()));
}

}  // namespace
}  // namespace tavrin::backend
