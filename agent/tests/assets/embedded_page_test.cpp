/*
 * Checks the page assets compiled into the program. It covers the exact set of keys, that every
 * stream is one final meta-block with a 22-bit window whose length equals decoded_size, that every
 * asset decodes to its source file on disk, and that the page carries one script hash. Source
 * locations come from the build macros TAVRIN_CLIENT_LIBRARY, TAVRIN_PAGE_SCRIPT and
 * TAVRIN_PAGE_DIR.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "assets/asset_table.hpp"
#include "assets/brotli_header.hpp"

namespace tavrin::assets {
namespace {

// Reads a whole file as bytes. An unreadable path records a test failure and yields an empty
// string, so the comparison that uses it fails as well.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Maps a table key to the file it was built from. Two keys have their own macros; every other key
// is appended to TAVRIN_PAGE_DIR, e.g. "/styles.css" gives TAVRIN_PAGE_DIR followed by
// "/styles.css".
std::string source_of(std::string_view key) {
    if (key == "/assets/supabase.js") {
        return TAVRIN_CLIENT_LIBRARY;
    }
    if (key == "/main.js") {
        return TAVRIN_PAGE_SCRIPT;
    }
    return std::string(TAVRIN_PAGE_DIR) + std::string(key);
}

TEST(EmbeddedPage, HoldsExactlyThePageFiles) {
    const auto table = embedded_page_assets();
    std::set<std::string> keys;
    for (const auto& entry : table.entries()) {
        keys.insert(std::string(entry.key));
    }
    const std::set<std::string> expected{"/assets/javascript.svg", "/assets/supabase.js",
                                         "/index.html", "/main.js", "/styles.css"};
    EXPECT_EQ(keys, expected);
}

TEST(EmbeddedPage, EachFileIsOneFinalMetaBlockWith22BitWindowAndDecodesToItsSource) {
    const auto table = embedded_page_assets();
    for (const auto& entry : table.entries()) {
        SCOPED_TRACE(std::string(entry.key));
        const auto header = read_brotli_header(entry.compressed);
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->window_bits, 22);
        EXPECT_TRUE(header->first_is_last);
        EXPECT_EQ(header->first_length, entry.decoded_size);

        // Decodes through the table's own lookup, not by hand, so the path the program uses is the
        // one checked against the file on disk.
        const auto decoded = table.lookup(entry.key);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), read_file(source_of(entry.key)));
    }
}

TEST(EmbeddedPage, ClientLibraryIsTheBrowserBuildThatDefinesTheGlobal) {
    const auto library = embedded_page_assets().lookup("/assets/supabase.js");
    ASSERT_TRUE(library.has_value());
    const std::string text(library->begin(), library->end());
    EXPECT_NE(text.find("createClient"), std::string::npos);
    EXPECT_NE(text.find("supabase"), std::string::npos);
}

TEST(EmbeddedPage, CarriesOneScriptHashForEveryPage) {
    const auto hashes = embedded_page_assets().policy_hashes("/index.html");
    ASSERT_EQ(hashes.size(), 1u);
    // 53 is the 8 characters of "'sha256-", plus 44 base64 characters of a 32-byte digest, plus
    // the closing quote.
    EXPECT_EQ(hashes[0].size(), 53u);
    EXPECT_TRUE(hashes[0].starts_with("'sha256-"));
    EXPECT_TRUE(hashes[0].ends_with("'"));
}

}  // namespace
}  // namespace tavrin::assets
