#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/linux/utf16_limits.hpp"
#include "platform/linux/x11_text_property.hpp"

namespace tavrin::platform {
namespace {

const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 units
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Utf16Limits, TruncateKeepsWholeUnitsAndReplacesAHalfPair) {
    struct Case {
        std::string input;
        std::size_t max_units;
        std::string expected;
    };
    const Case cases[] = {
        {std::string(600, 'a'), 511, std::string(511, 'a')},
        {std::string(510, 'a') + kEmoji, 511, std::string(510, 'a') + kReplacement},
        {std::string(509, 'a') + kEmoji + "b", 511, std::string(509, 'a') + kEmoji},
        {"\xC3\xA9t\xC3\xA9", 511, "\xC3\xA9t\xC3\xA9"},
        {"", 511, ""},
        {"ab\xFF"
         "cd",
         3, "ab" + kReplacement},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(truncate_utf16(c.input, c.max_units), c.expected) << c.input.size();
    }
}

TEST(Utf16Limits, LossyConversionAndLength) {
    EXPECT_EQ(to_valid_utf8("a\xC3\xA9"), "a\xC3\xA9");
    EXPECT_EQ(to_valid_utf8("a\xC3"), "a" + kReplacement);
    EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"),
              kReplacement + kReplacement + kReplacement);      // surrogate
    EXPECT_EQ(to_valid_utf8("\xE2\x82z"), kReplacement + "z");  // one per maximal subpart
    EXPECT_EQ(utf16_length("a\xC3\xA9" + kEmoji), 4u);
    EXPECT_EQ(utf16_length(std::string(259, 'x')), 259u);
}

TEST(Utf16Limits, FinalPathComponent) {
    EXPECT_EQ(final_path_component("\\Device\\HarddiskVolume3\\Windows\\notepad.exe"),
              "notepad.exe");
    EXPECT_EQ(final_path_component("/usr/bin/Code.App"), "Code.App");
    EXPECT_EQ(final_path_component("C:/mixed\\sep/Tool.EXE"), "Tool.EXE");
    EXPECT_EQ(final_path_component("/ends/with/"), "");
    EXPECT_EQ(final_path_component("bare"), "bare");
}

// Paths of up to 259 UTF-16 units give their last component, whatever their length in bytes; a
// longer one gives nothing rather than a name cut from a shortened path.
TEST(Utf16Limits, ImagePathsFitIn259Units) {
    // "/", that many directory letters, "/" and the name.
    const auto path_of = [](std::size_t letters, const std::string& name) {
        std::string path = "/";
        path.append(letters, 'd');
        path += '/';
        path += name;
        return path;
    };
    std::string accented = "/";  // 257 units in 513 bytes
    for (int i = 0; i < 256; ++i) {
        accented += "\xC3\xA9";
    }
    accented += '/';
    struct Case {
        const char* label;
        std::string path;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"259 units", path_of(254, "app"), "app"},
        {"260 units", path_of(255, "app"), std::nullopt},
        {"259 units in 515 bytes", accented + "x", "x"},
        {"260 units in 516 bytes", accented + "xy", std::nullopt},
        {"a pair at the end of 259", path_of(254, "a" + kEmoji), "a" + kEmoji},
        {"a pair at the end of 260", path_of(254, "ab" + kEmoji), std::nullopt},
        {"a bad byte counts one unit", path_of(255, "a\xFF"), "a" + kReplacement},
        {"no final name", path_of(256, "/"), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(image_file_name(c.path), c.name) << c.label;
    }
}

// What the compound-text converter lets through or leaves out never reaches a title as raw
// bytes: ESC and the C1 controls become U+FFFD, and characters it left out leave one at the end.
TEST(TextProperty, DecodedCompoundTextIsScrubbed) {
    struct Case {
        std::string decoded;
        int unconverted;
        std::string expected;
    };
    const Case cases[] = {
        {"x \xCE\xB1\xCE\xB2", 0, "x \xCE\xB1\xCE\xB2"},
        {"trunc \x1B", 0, "trunc " + kReplacement},
        {"a\xC2\x9B"
         "1m",
         0, "a" + kReplacement + "1m"},       // CSI
        {"\xC2\xA0nbsp", 0, "\xC2\xA0nbsp"},  // U+00A0 is text
        {"a", 2, "a" + kReplacement},
        {"bad \xFF", 0, "bad " + kReplacement},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scrub_decoded_compound_text(c.decoded, c.unconverted), c.expected) << c.decoded;
    }
}

TEST(TextProperty, StringIsLatin1Utf8IsCheckedAndUnknownKeepsOnlyAscii) {
    EXPECT_EQ(decode_text_property(TextEncoding::String, "caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(decode_text_property(TextEncoding::Utf8String, "\xD0\x96 \xFF"),
              "\xD0\x96 " + kReplacement);
    EXPECT_EQ(decode_text_property(TextEncoding::Other, "ab\xE9\x1B"),
              "ab" + kReplacement + kReplacement);
    // Plain ASCII compound text needs no converter (and no display).
    EXPECT_EQ(decode_text_property(TextEncoding::CompoundText, "xterm: ~/src"), "xterm: ~/src");
}

}  // namespace
}  // namespace tavrin::platform
