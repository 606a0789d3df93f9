/*
 * Table-driven checks of three pure helpers: UTF-16 to UTF-8 conversion with validity, taking a
 * file name from an image path, and choosing an icon edge from a system metric. Each case pairs an
 * input with the expected output, and the failure message names the case.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/default_window_icon.hpp"
#include "platform/win32/foreground_window.hpp"
#include "platform/win32/utf16.hpp"

namespace tavrin::platform::win32 {
namespace {

struct Utf16Case {
    std::wstring utf16;
    std::string utf8;
    bool valid;
};

TEST(Utf16Text, ConvertsLosslessTextAndReplacesEachUnpairedSurrogate) {
    // Every unpaired surrogate, high or low, at the start, middle or end, becomes the three-byte
    // replacement character and marks the text invalid. A valid pair becomes one four-byte
    // sequence.
    const Utf16Case cases[] = {
        {L"", "", true},
        {L"Notepad", "Notepad", true},
        {L"Gr\u00fc\u00dfe \u65e5\u672c",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe6\x97\xa5\xe6\x9c\xac",
         true},
        {L"\U0001F600", "\xf0\x9f\x98\x80", true},  // a surrogate pair
        {std::wstring{L'a', wchar_t(0xD83D), L'b'},
         "a\xef\xbf\xbd"
         "b",
         false},                                                        // lone high
        {std::wstring{L'a', wchar_t(0xDE00)}, "a\xef\xbf\xbd", false},  // lone low
        {std::wstring{wchar_t(0xD83D)}, "\xef\xbf\xbd", false},         // high at end
        {std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, "\xef\xbf\xbd\xef\xbf\xbd", false},
        {std::wstring{wchar_t(0xD83D), wchar_t(0xD83D), wchar_t(0xDE00)},
         "\xef\xbf\xbd\xf0\x9f\x98\x80", false},  // the second high pairs with the low
        {std::wstring{L'x', L'\0', L'y'}, std::string("x\0y", 3), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16_to_utf8_lossy(c.utf16), c.utf8) << c.utf8;
        EXPECT_EQ(is_valid_utf16(c.utf16), c.valid) << c.utf8;
    }
}

TEST(ImageFileName, KeepsTheFinalComponentAfterEitherSeparator) {
    // Both backslash and forward slash act as separators. A trailing separator gives an empty
    // name, and a path with no separator is returned whole.
    const std::pair<std::wstring, std::string> cases[] = {
        {L"\\Device\\HarddiskVolume3\\Windows\\System32\\notepad.exe", "notepad.exe"},
        {L"\\Device\\HarddiskVolume3\\Program Files/App/Chrome.EXE", "Chrome.EXE"},
        {L"\\Device\\HarddiskVolume3\\Tools\\name.with.dots", "name.with.dots"},
        {L"\\Device\\HarddiskVolume3\\Apps\\Idle", "Idle"},
        {L"\\Device\\HarddiskVolume3\\\u00dcbersicht\\\u00e4pp.exe", "\xc3\xa4pp.exe"},
        {L"app.exe", "app.exe"},
        {L"\\Device\\HarddiskVolume3\\folder\\", ""},
        {L"\\Device\\HarddiskVolume3\\folder/", ""},
        {L"", ""},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(image_file_name(path), name) << name;
    }
}

TEST(DefaultWindowIcon, UsesTheSystemIconSizeOr32WhenTheSystemReportsNone) {
    // Any positive metric is used as given, even 1; zero and negatives fall back to 32.
    const std::pair<int, int> cases[] = {{32, 32}, {48, 48}, {1, 1}, {0, 32}, {-1, 32}, {-64, 32}};
    for (const auto& [metric, edge] : cases) {
        EXPECT_EQ(icon_edge_or_default(metric), edge) << metric;
    }
}

}  // namespace
}  // namespace tavrin::platform::win32
