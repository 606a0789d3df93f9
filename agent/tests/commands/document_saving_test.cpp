/*
 * Tests the rules that turn a caller's document name into a file name, and the
 * save_and_open_document command that writes and opens the file. sanitize_file_name replaces
 * separators and file_name_refusal rejects names that cannot be a plain file. numbered_file_name
 * adds a counter and trims to a byte limit, and saved_file_name gives the name as the file system
 * will hold it or refuses it. The command tests run through CommandFixture with a fake document
 * record. The tests set its fields beforehand to pick the directory and file system behaviour, and
 * it lists what was written and what was opened.
 */
#include <gtest/gtest.h>

#include "command_fakes.hpp"
#include "commands/document_saver.hpp"
#include "commands/file_name_rules.hpp"

namespace tavrin::commands {
namespace {

using nlohmann::json;
using testing::CommandFixture;

// Exactly the nine characters of the second case become '_'. Dots, blanks, tabs, punctuation and
// non-ASCII letters pass through, so ".." and leading or trailing blanks survive here and are left
// to the refusal rules.
TEST(FileNameRules, SanitizingReplacesTheNineSeparatorAndWildcardCharactersOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a/b:c?.txt", "a_b_c_.txt"},
        {R"(/\*:?"<>|)", "_________"},
        {"..//..", "..__.."},
        {"report (final) #2; v1.0!.pdf", "report (final) #2; v1.0!.pdf"},
        {" leading and trailing. ", " leading and trailing. "},
        {"tab\there", "tab\there"},
        {"Größe€.pdf", "Größe€.pdf"},
        {"", ""},
    };
    for (const auto& [name, sanitized] : cases) {
        EXPECT_EQ(sanitize_file_name(name), sanitized) << name;
    }
}

// A name is refused when it is empty, consists only of dots and blanks, or holds a byte below
// 0x20. It is also refused when it is a device name in any case, standing alone or before a dot,
// even with blanks before that dot. The device names are CON, PRN, AUX, NUL, CONIN$, CONOUT$, and
// COM or LPT followed by a digit 1 to 9 or a superscript one to three.
TEST(FileNameRules, NamesThatCannotBeAPlainFileAreRefused) {
    for (std::string_view name :
         std::initializer_list<std::string_view>{"",
                                                 ".",
                                                 "..",
                                                 "...",
                                                 " ",
                                                 " . ",
                                                 "NUL.txt",
                                                 "nul",
                                                 "Con",
                                                 "prn.tar.gz",
                                                 "AUX",
                                                 "com1",
                                                 "COM9.pdf",
                                                 "lpt1",
                                                 "LPT5.doc",
                                                 "CON .txt",
                                                 "COM\u00b9",
                                                 "com\u00b2.txt",
                                                 "LPT\u00b3.pdf",
                                                 "lpt\u00b9",
                                                 "CONIN$",
                                                 "conout$.txt",
                                                 "CONOUT$ .log",
                                                 "line\nfeed.pdf",
                                                 "tab\t.pdf",
                                                 "cr\r",
                                                 std::string_view("nul\0byte", 8),
                                                 "\x1f"}) {
        EXPECT_TRUE(file_name_refusal(name).has_value()) << name;
    }
    // Accepted by contrast: COM0 and COM10, a superscript four or two superscripts, and a device
    // name with other characters joined to it. Also accepted are a device name only after a dot,
    // and the byte 0x7f, which is not below 0x20.
    for (std::string_view name : {"a.pdf", ".hidden", "..x", "COM0", "COM10", "LPT", "CONSOLE.txt",
                                  "nul_.txt", "xnul", "a.nul", "com1x.pdf", "del\x7f.txt",
                                  "COM\u2074", "LPT\u00b9\u00b9", "CONIN", "CONIN$x", "$CONOUT"}) {
        EXPECT_FALSE(file_name_refusal(name).has_value()) << name;
    }
}

// download_file_name first deletes every byte below 0x20 and 0x7f, then sanitizes and applies the
// refusals. So ".\n." shrinks to ".." and is refused, while "line\nfeed.pdf" is kept as
// "linefeed.pdf".
TEST(FileNameRules, ADownloadsNameLosesItsControlCharactersThenFollowsTheDocumentRules) {
    const std::vector<std::pair<std::string, std::string>> saved = {
        {"line\nfeed.pdf", "linefeed.pdf"},
        {"\ttab\r\x1f\x7f.txt", "tab.txt"},
        {"a/b:c?.txt", "a_b_c_.txt"},
        {"Größe€.pdf", "Größe€.pdf"},
    };
    for (const auto& [suggested, name] : saved) {
        auto result = download_file_name(suggested);
        ASSERT_TRUE(result.ok()) << suggested;
        EXPECT_EQ(*result, name);
    }
    for (std::string_view refused : {"NUL.txt", "\n", "..", ".\n.", "COM\u00b9.pdf", ""}) {
        EXPECT_FALSE(download_file_name(refused).ok()) << refused;
    }
}

// The counter goes before the last dot as " (n)", and n 0 leaves the name unchanged. A name whose
// only dot is its first character has no extension, and a name ending in a dot is numbered before
// that dot.
TEST(FileNameRules, ATakenNameIsNumberedBeforeItsExtension) {
    const std::vector<std::tuple<std::string, int, std::string>> cases = {
        {"plain.pdf", 0, "plain.pdf"},         {"plain.pdf", 1, "plain (1).pdf"},
        {"plain.pdf", 12, "plain (12).pdf"},   {"archive.tar.gz", 2, "archive.tar (2).gz"},
        {"noextension", 1, "noextension (1)"}, {".hidden", 1, ".hidden (1)"},
        {"trailing.", 1, "trailing (1)."},
    };
    for (const auto& [name, n, numbered] : cases) {
        EXPECT_EQ(numbered_file_name(name, n), numbered);
    }
}

// `count` Devanagari characters (of a Hindi "salary slip"), three bytes each in UTF-8.
std::string hindi(std::size_t count) {
    constexpr std::string_view letters = "\u0935\u0947\u0924\u0928\u092a\u0930\u094d\u091a\u0940";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += letters.substr(i % 9 * 3, 3);
    }
    return text;
}

// Only the stem is shortened, cut back to a whole UTF-8 character, unless the extension leaves it
// no room, in which case the extension is cut too.
TEST(FileNameRules, ANameOverTheLimitLosesTheEndOfItsStemOnACharacterBoundary) {
    struct Case {
        std::string name;
        int n;
        std::size_t max_bytes;
        std::string expected;
    };
    // a251 + ".pdf" is exactly 255 bytes. " (1)" adds 4 bytes, so the stem falls to 247 a's, and "
    // (12)" adds 5, so it falls to 246.
    const std::string a251(251, 'a');
    // For the Hindi name the stem has 251 bytes of room, which fits 83 three-byte letters (249
    // bytes); with " (3)" it has 247, which fits 82. "ab.cdefgh" under 8 bytes loses a stem byte,
    // but "ä.cdefgh" cannot lose half of ä, so its extension loses its last byte instead.
    const std::vector<Case> cases = {
        {"abcdefghijkl.pdf", 0, 10, "abcdef.pdf"},
        {"abcdef.pdf", 0, 10, "abcdef.pdf"},
        // A two-byte letter is never split: the stem keeps 4 of its 5 bytes of room.
        {"ééééé.pdf", 0, 9, "éé.pdf"},
        {"ééééé", 0, 9, "éééé"},
        {"archive.tar.gz", 0, 10, "archive.gz"},
        {".hidden-and-long", 0, 10, ".hidden-an"},
        // An extension that leaves the stem no room goes with it.
        {"a.verylongextension", 0, 10, "a.verylong"},
        {"a.verylongextension", 1, 10, "a.very (1)"},
        // A numbered name that would grow past the limit makes room for its number.
        {a251 + ".pdf", 0, 255, a251 + ".pdf"},
        {a251 + ".pdf", 1, 255, std::string(247, 'a') + " (1).pdf"},
        {a251 + ".pdf", 12, 255, std::string(246, 'a') + " (12).pdf"},
        // 92 characters, 268 bytes: the Hindi name keeps 83 of its 88 letters (249 bytes).
        {hindi(88) + ".pdf", 0, 255, hindi(83) + ".pdf"},
        {hindi(88) + ".pdf", 3, 255, hindi(82) + " (3).pdf"},
        // An extension that would leave not one whole letter of the stem goes with it: the
        // name is never cut down to a bare (hidden) extension.
        {"\u00e4." + std::string(253, 'x'), 0, 255, "\u00e4." + std::string(252, 'x')},
        {"\u00e4." + std::string(253, 'x'), 1, 255, "\u00e4." + std::string(248, 'x') + " (1)"},
        {"ab.cdefgh", 0, 8, "a.cdefgh"},
        {"\u00e4.cdefgh", 0, 8, "\u00e4.cdefg"},
    };
    // Each expectation is also checked against the limit, so a case whose expected name exceeds
    // max_bytes fails.
    for (const auto& [name, n, max_bytes, expected] : cases) {
        EXPECT_EQ(numbered_file_name(name, n, max_bytes), expected) << name << " " << n;
        EXPECT_LE(expected.size(), max_bytes);
    }
    // shorten_file_name gives the same result here as numbered_file_name with n 0 and the same
    // limit.
    EXPECT_EQ(shorten_file_name("abcdefghijkl.pdf", 10), "abcdef.pdf");
}

// saved_file_name trims to max_bytes, and when drops_trailing_dots_and_blanks is set it then
// removes trailing dots and blanks. The refusal rules apply to what remains, so a name that
// becomes a device name only after trimming or dropping is refused.
TEST(FileNameRules, TheSavedNameIsCheckedAsTheFileSystemHoldsIt) {
    struct Case {
        std::string filename;
        std::size_t max_bytes;
        bool drops_trailing_dots_and_blanks;
        std::optional<std::string> saved;  // nullopt: refused
    };
    // With max_bytes SIZE_MAX none of these names is long enough to be trimmed.
    const std::vector<Case> cases = {
        {"a/b:c?.txt", SIZE_MAX, false, "a_b_c_.txt"},
        {"\u00e4." + std::string(253, 'x'), 255, false, "\u00e4." + std::string(252, 'x')},
        // Cut to "COM1.xxx…", a device name: refused, not written to the device.
        {"COM1\u00e9." + std::string(249, 'x'), 255, false, std::nullopt},
        {"COM1\u00e9." + std::string(249, 'x'), SIZE_MAX, false,
         "COM1\u00e9." + std::string(249, 'x')},
        // Where the file system drops trailing dots and blanks, the name is the one on disk.
        {"report.pdf.", SIZE_MAX, true, "report.pdf"},
        {"report.pdf.", SIZE_MAX, false, "report.pdf."},
        {"notes . . ", SIZE_MAX, true, "notes"},
        {"a.b c ", SIZE_MAX, true, "a.b c"},
        {"CON.", SIZE_MAX, true, std::nullopt},
        {"nul .", SIZE_MAX, true, std::nullopt},
        {"lpt1. .", SIZE_MAX, true, std::nullopt},
        {". .", SIZE_MAX, true, std::nullopt},
        // Shortening may leave a blank at the end, which is then dropped as well.
        {"ab  cdef", 4, true, "ab"},
        {"ab  cdef", 4, false, "ab  "},
    };
    for (const auto& [filename, max_bytes, drops, saved] : cases) {
        const auto name = saved_file_name(filename, max_bytes, drops);
        EXPECT_EQ(name.ok() ? std::optional<std::string>(*name) : std::nullopt, saved)
            << filename << " " << max_bytes << " " << drops;
    }
}

// Only the last extension counts and its case is ignored, so "archive.tar.pdf" opens and
// "a.pdf.exe" does not. A trailing blank, a trailing dot or no dot at all also keep a file from
// being opened.
TEST(FileNameRules, OnlyDocumentImageAndTextTypesAreOpened) {
    for (std::string_view name :
         {"a.pdf", "a.PDF", "notes.txt", "t.csv", "r.rtf",  "w.odt",  "s.ods",
          "p.odp", "d.doc", "d.docx",    "x.xls", "x.xlsx", "p.ppt",  "p.pptx",
          "i.png", "i.jpg", "i.JPEG",    "g.gif", "b.bmp",  "w.webp", "archive.tar.pdf"}) {
        EXPECT_TRUE(opens_with_default_application(name)) << name;
    }
    for (std::string_view name :
         {"setup.exe", "run.sh",    "x.desktop", "link.lnk", "a.bat",      "a.cmd", "a.ps1",
          "p.msi",     "a.jar",     "a.py",      "a.html",   "a.svg",      "a.js",  "noextension",
          "pdf",       "a.pdf.exe", "a.pdf ",    "a.",       "a.appimage", "a.deb"}) {
        EXPECT_FALSE(opens_with_default_application(name)) << name;
    }
}

// The candidate is answered only when its flag says something exists there; otherwise, or with no
// candidate, the temporary directory is answered.
TEST(SaveDirectory, CandidateWhenAnythingIsThereElseTheTemporaryDirectory) {
    const std::filesystem::path temp = "/tmp";
    EXPECT_EQ(choose_save_directory("/home/u/Downloads", true, temp), "/home/u/Downloads");
    EXPECT_EQ(choose_save_directory("/home/u/Downloads", false, temp), temp);
    EXPECT_EQ(choose_save_directory(std::nullopt, false, temp), temp);
}

// Saved keeps the fake's record through a shared pointer, so it can be checked after the fixture
// that created it is gone.
struct Saved {
    std::optional<Result<nlohmann::ordered_json>> answer;
    std::shared_ptr<testing::FakeDocuments::Record> documents;
};

// Each call builds a fresh fixture, lets arrange change the fake record before invoking, and
// returns the command's answer together with that record.
Saved save(std::string_view filename, json bytes,
           std::function<void(testing::FakeDocuments::Record&)> arrange = {}) {
    CommandFixture fixture;
    if (arrange) {
        arrange(*fixture.documents);
    }
    auto answer = fixture.invoke("save_and_open_document",
                                 {{"filename", filename}, {"bytes", std::move(bytes)}});
    return {std::move(answer), fixture.documents};
}

TEST(SaveAndOpenDocument, SavesTheSanitisedNameInTheDownloadsFolderAndOpensIt) {
    // The bytes arrive as a JSON array of numbers and must be written unchanged, including 0 and
    // 255.
    auto [answer, documents] = save("a/b:c?.pdf", json::array({37, 80, 68, 70, 0, 255}));
    ASSERT_TRUE(answer && answer->ok()) << answer->error();
    EXPECT_EQ(answer->value(), "/home/u/Downloads/a_b_c_.pdf");
    ASSERT_EQ(documents->written.size(), 1U);
    EXPECT_EQ(documents->written.begin()->first, "/home/u/Downloads/a_b_c_.pdf");
    EXPECT_EQ(documents->written.begin()->second,
              (std::vector<std::uint8_t>{37, 80, 68, 70, 0, 255}));
    EXPECT_EQ(documents->opened,
              std::vector<std::filesystem::path>{"/home/u/Downloads/a_b_c_.pdf"});
}

TEST(SaveAndOpenDocument, FallsBackToTheTemporaryDirectory) {
    // Dropping the candidate and emptying the set of existing paths each lead to the temporary
    // directory.
    for (auto arrange : std::vector<std::function<void(testing::FakeDocuments::Record&)>>{
             [](auto& record) { record.candidate.reset(); },
             [](auto& record) { record.existing.clear(); }}) {
        auto [answer, documents] = save("notes.txt", json::array(), arrange);
        ASSERT_TRUE(answer && answer->ok());
        EXPECT_EQ(answer->value(), "/tmp/notes.txt");
        EXPECT_EQ(documents->written.count("/tmp/notes.txt"), 1U);  // empty, but written
    }
}

// With the fake dropping trailing dots and blanks, "payslip.pdf. " is written, answered and opened
// as "payslip.pdf".
TEST(SaveAndOpenDocument, ANameTheFileSystemStoresWithoutItsTrailingDotIsAnsweredAsStored) {
    auto [answer, documents] = save("payslip.pdf. ", json::array({1}), [](auto& record) {
        record.drops_trailing_dots_and_blanks = true;
    });
    ASSERT_TRUE(answer && answer->ok()) << answer->error();
    EXPECT_EQ(answer->value(), "/home/u/Downloads/payslip.pdf");
    EXPECT_EQ(documents->written.count("/home/u/Downloads/payslip.pdf"), 1U);
    EXPECT_EQ(documents->opened,
              std::vector<std::filesystem::path>{"/home/u/Downloads/payslip.pdf"});
}

// These names are written, but their types are not among those opened, so opened stays empty.
TEST(SaveAndOpenDocument, ProgramsAndScriptsAreSavedButNotOpened) {
    for (std::string_view name : {"setup.exe", "run.sh", "evil.desktop", "x.lnk"}) {
        auto [answer, documents] = save(name, json::array({1, 2}));
        ASSERT_TRUE(answer && answer->ok()) << name;
        EXPECT_EQ(documents->written.size(), 1U) << name;
        EXPECT_TRUE(documents->opened.empty()) << name;
    }
}

// Each refused name fails with the create-file message followed by a non-empty reason, and nothing
// is written or opened.
TEST(SaveAndOpenDocument, RefusedNamesAnswerTheCreateErrorAndTouchNothing) {
    for (std::string_view name : {"", "..", ".", "NUL.txt", "com3", "a\nb.pdf"}) {
        auto [answer, documents] = save(name, json::array({1}));
        ASSERT_TRUE(answer.has_value());
        ASSERT_FALSE(answer->ok()) << name;
        EXPECT_TRUE(answer->error().starts_with("Failed to create file: ")) << answer->error();
        EXPECT_GT(answer->error().size(), std::string("Failed to create file: ").size());
        EXPECT_TRUE(documents->written.empty());
        EXPECT_TRUE(documents->opened.empty());
    }
    // ".." becomes nothing else: the separators of "../x" are replaced, so it stays inside.
    auto [answer, documents] = save("../x.pdf", json::array());
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_EQ(answer->value(), "/home/u/Downloads/.._x.pdf");
}

}  // namespace
}  // namespace tavrin::commands
