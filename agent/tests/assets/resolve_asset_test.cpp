/*
 * Tests resolve_asset and AssetTable on a small in-test table whose streams come from the test
 * compressor. They cover the fallback from a request URL to a key, how the MIME type follows the
 * key that answers rather than the URL, the exact response headers and exact-match lookup. They
 * also check that a damaged stream counts as absent everywhere, and how percent_decode treats
 * valid and malformed escapes.
 */
#include "assets/resolve_asset.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/concat.hpp"
#include "common/percent_decode.hpp"
#include "test_brotli.hpp"

namespace tavrin::assets {
namespace {

// A small table: the page, a script, a style sheet, an image, a folder with its own index
// page and one asset whose stream is damaged.
struct Fixture {
    // One asset to put in the table; damage marks a file whose stream is cut in half so that it
    // cannot decode.
    struct File {
        std::string key;
        std::string text;
        bool damage = false;
    };
    std::vector<File> files;
    std::vector<std::vector<std::uint8_t>> streams;
    std::vector<EmbeddedAsset> entries;

    // Takes files already in key order, as page_fixture lists them, and builds entries in that
    // same order.
    explicit Fixture(std::vector<File> sorted_files) : files(std::move(sorted_files)) {
        for (const auto& file : files) {
            auto stream = testing::compress(file.text);
            if (file.damage) {
                // Halving the stream truncates it, which is the damaged-stream case that lookup
                // and list must treat as absent.
                stream.resize(stream.size() / 2);
            }
            streams.push_back(std::move(stream));
        }
        // Pairs each file's key and decoded length with the stream made for it at the same index.
        for (std::size_t i = 0; i < files.size(); ++i) {
            entries.push_back({files[i].key, streams[i], files[i].text.size()});
        }
    }
    // The tests here never inspect the policy hash passed to the table.
    AssetTable table() const { return AssetTable(entries, "'sha256-x'"); }
};

Fixture page_fixture() {
    return Fixture({
        {"/assets/javascript.svg", "<svg/>"},
        {"/broken.js", concat({std::string(4000, 'b'), "end"}), true},
        {"/index.html", "<!doctype html><title>page</title>"},
        {"/main.js", "console.log('main');"},
        {"/styles.css", "body{}"},
        {"/sub/index.html", "<p>sub</p>"},
    });
}

struct Case {
    const char* url;
    const char* key;
    const char* mime;
};

TEST(ResolveAsset, AnswersEachRequestWithTheFileThatServesItTypedByThatFile) {
    const auto fixture = page_fixture();
    const auto table = fixture.table();
    // For example, "/styles.css%2F" keeps its tail when the trailing slash is stripped and then
    // decodes to "/styles.css/", which is no key, so the page answers. Plain "/styles.css/" loses
    // its slash first and finds the style sheet.
    const Case cases[] = {
        {"tavrin://localhost", "/index.html", "text/html"},
        {"tavrin://localhost/", "/index.html", "text/html"},
        {"tavrin://localhost/?x=1#top", "/index.html", "text/html"},
        {"tavrin://localhost/main.js?v=2#frag", "/main.js", "text/javascript"},
        {"tavrin://localhost/main.js#a?b", "/main.js", "text/javascript"},
        {"tavrin://localhost/styles.css", "/styles.css", "text/css"},
        {"tavrin://localhost/assets/javascript.svg", "/assets/javascript.svg", "image/svg+xml"},
        // The ".html" candidate, then the folder's own index page, then the page itself.
        {"tavrin://localhost/index", "/index.html", "text/html"},
        {"tavrin://localhost/sub", "/sub/index.html", "text/html"},
        {"tavrin://localhost/sub/", "/sub/index.html", "text/html"},
        {"tavrin://localhost/assets", "/index.html", "text/html"},
        {"tavrin://localhost/assets/", "/index.html", "text/html"},
        // A missing picture gets the page, typed as the page (not as a PNG).
        {"tavrin://localhost/no/such/file.png", "/index.html", "text/html"},
        // Percent-decoding happens after the trailing "/" is removed.
        {"tavrin://localhost/assets%2Fjavascript.svg", "/assets/javascript.svg", "image/svg+xml"},
        {"tavrin://localhost/main%2Ejs", "/main.js", "text/javascript"},
        {"tavrin://localhost/styles.css/", "/styles.css", "text/css"},
        {"tavrin://localhost/styles.css%2F", "/index.html", "text/html"},
        // Other origins give an empty path, hence the page.
        {"https://example.com/main.js", "/index.html", "text/html"},
        {"tavrin://localhost.example/main.js", "/index.html", "text/html"},
        {"tavrin://other/main.js", "/index.html", "text/html"},
        // A damaged stream counts as absent; the next candidates answer.
        {"tavrin://localhost/broken.js", "/index.html", "text/html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Every case must get an answer, because the page itself always decodes in this fixture.
        const auto served = resolve_asset(c.url, table);
        ASSERT_TRUE(served.has_value());
        EXPECT_EQ(served->key, c.key);
        EXPECT_EQ(served->mime_type, c.mime);
    }
}

// The header list must match exactly, in this order, with no other headers, and the body is the
// decoded text rather than the stream.
TEST(ResolveAsset, SendsTheDecodedBodyWithOnlyTheOriginAndTypeHeaders) {
    const auto fixture = page_fixture();
    const auto served = resolve_asset("tavrin://localhost/main.js", fixture.table());
    ASSERT_TRUE(served.has_value());
    const std::string body(served->body.begin(), served->body.end());
    EXPECT_EQ(body, "console.log('main');");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Access-Control-Allow-Origin", "tavrin://localhost"}, {"Content-Type", "text/javascript"}};
    EXPECT_EQ(served->headers, expected);
}

// With the page itself damaged, the last fallback fails too, so a missing path gets no answer at
// all, while a key whose stream decodes is still served.
TEST(ResolveAsset, AnswersNothingWhenEvenThePageDoesNotDecode) {
    const Fixture fixture({{"/index.html", std::string(3000, 'x'), true}, {"/main.js", "ok"}});
    EXPECT_FALSE(resolve_asset("tavrin://localhost/missing", fixture.table()).has_value());
    EXPECT_TRUE(resolve_asset("tavrin://localhost/main.js", fixture.table()).has_value());
}

TEST(ResolveAsset, LookupMatchesKeysExactly) {
    const auto fixture = page_fixture();
    const auto table = fixture.table();
    EXPECT_TRUE(table.lookup("/main.js").has_value());
    // Case changes, a missing leading slash, a trailing space, a missing extension and the empty
    // key all miss: there is no normalising.
    for (const char* key : {"/Main.js", "main.js", "/main.js ", "/main", ""}) {
        EXPECT_FALSE(table.lookup(key).has_value()) << key;
    }
    EXPECT_FALSE(table.lookup("/broken.js").has_value());
    EXPECT_EQ(table.list().size(), fixture.files.size() - 1);  // the damaged one is left out
}

// Only a '%' followed by two hex digits of either case is decoded; anything else stays literal.
// For "%%41" the first '%' is kept and "%41" becomes "A". "%C3%A9" becomes the two raw bytes.
TEST(PercentDecode, DecodesValidSequencesAndKeepsMalformedOnes) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a%20b", "/a b"}, {"%41%62", "Ab"}, {"a%2fb", "a/b"},
        {"%zz", "%zz"},     {"%4", "%4"},     {"%", "%"},
        {"100%", "100%"},   {"%%41", "%A"},   {"%C3%A9", "\xC3\xA9"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(percent_decode(in), out) << in;
    }
}

}  // namespace
}  // namespace tavrin::assets
