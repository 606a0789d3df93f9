/*
 * Tests the Brotli header reader and decoder on streams from the test compressor. The header
 * checks cover several window sizes on one text and reject empty or one-byte input. The decoder
 * checks demand the exact expected length and refuse truncated or corrupted streams.
 */
#include <gtest/gtest.h>

#include <string>

#include "assets/asset_table.hpp"
#include "assets/brotli_header.hpp"
#include "test_brotli.hpp"

namespace tavrin::assets {
namespace {

TEST(BrotliHeader, ReadsWindowAndTheFirstMetaBlock) {
    const std::string text = "The page, compressed once at build time. " + std::string(500, 'z');
    // Each window size must be read back exactly. The 541-byte text (41 characters plus 500 'z')
    // must come out as a single final meta-block whose length is the whole text.
    for (const int bits : {16, 18, 22, 24}) {
        const auto header = read_brotli_header(testing::compress(text, bits));
        ASSERT_TRUE(header.has_value()) << bits;
        EXPECT_EQ(header->window_bits, bits);
        EXPECT_TRUE(header->first_is_last);
        EXPECT_EQ(header->first_length, text.size());
    }
}

TEST(BrotliHeader, RejectsTruncatedInput) {
    EXPECT_FALSE(read_brotli_header({}).has_value());
    const std::uint8_t one_byte[] = {0x0b};
    EXPECT_FALSE(read_brotli_header(one_byte).has_value());
}

TEST(BrotliDecode, RefusesDamagedStreamsAndWrongLengths) {
    const std::string text = "decoded whole, into a buffer of its own";
    const auto stream = testing::compress(text);
    const auto decoded = brotli_decode(stream, text.size());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), text);

    // The stated length must match exactly: one byte short or one byte over is refused, even
    // though the stream itself is intact.
    EXPECT_FALSE(brotli_decode(stream, text.size() - 1).has_value());
    EXPECT_FALSE(brotli_decode(stream, text.size() + 1).has_value());
    auto truncated = stream;
    truncated.pop_back();
    EXPECT_FALSE(brotli_decode(truncated, text.size()).has_value());
    auto flipped = stream;
    // A flipped byte may still leave a decodable stream, so the test accepts either a refusal or a
    // text that differs from the original.
    flipped[flipped.size() / 2] ^= 0x5a;
    const auto damaged = brotli_decode(flipped, text.size());
    EXPECT_TRUE(!damaged.has_value() || std::string(damaged->begin(), damaged->end()) != text);
}

}  // namespace
}  // namespace tavrin::assets
