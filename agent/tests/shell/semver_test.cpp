/*
 * Checks parse_semver against the semantic-versioning grammar: well-formed texts parse into major,
 * minor, patch, pre-release and build fields, and malformed texts give an empty optional.
 */
#include "shell/semver.hpp"

#include <gtest/gtest.h>

namespace tavrin::shell {
namespace {

TEST(SemVer, ParsesTheProductVersion) {
    const auto version = parse_semver("1.0.2");
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(*version, (SemVer{1, 0, 2, "", ""}));
}

TEST(SemVer, ParsesPreReleaseAndBuildMetadata) {
    EXPECT_EQ(parse_semver("2.10.0-rc.1+build.5"), (SemVer{2, 10, 0, "rc.1", "build.5"}));
    EXPECT_EQ(parse_semver("0.0.0+x-y"), (SemVer{0, 0, 0, "", "x-y"}));
    EXPECT_EQ(parse_semver("1.2.3-alpha-1"), (SemVer{1, 2, 3, "alpha-1", ""}));
    EXPECT_EQ(parse_semver("1.2.3-0.a+001"), (SemVer{1, 2, 3, "0.a", "001"}));
}

TEST(SemVer, RejectsTextsThatAreNotSemanticVersions) {
    // The texts cover missing or extra parts, leading zeros in numbers and in a numeric
    // pre-release identifier, empty identifiers, a prefix or trailing space, non-ASCII text, and a
    // major number too large to hold.
    for (const char* text :
         {"", "1", "1.0", "1.0.2.0", "01.0.2", "1.00.2", "1.0.-2", "v1.0.2", "1.0.2-", "1.0.2+",
          "1.0.2-01", "1.0.2-a..b", "1.0.2 ", "1..2", "1.0.2-é", "99999999999999999999.0.0"}) {
        EXPECT_FALSE(parse_semver(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace tavrin::shell
