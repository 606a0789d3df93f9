#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tavrin::assets {

// The start of a brotli stream: its window size and its first meta-block's header.
struct BrotliStreamHeader {
    int window_bits = 0;
    bool first_is_last = false;
    std::size_t first_length = 0;  // decoded bytes of the first meta-block
};

// Reads the stream header and the first meta-block header; nullopt when they are malformed
// or the first meta-block is a metadata block.
std::optional<BrotliStreamHeader> read_brotli_header(std::span<const std::uint8_t> stream);

}  // namespace tavrin::assets
