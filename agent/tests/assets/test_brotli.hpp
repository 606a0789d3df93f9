/*
 * Compresses text at quality 11 with the given window bits, 22 by default. It writes into a buffer
 * sized from the encoder's worst-case bound plus 16 bytes, then shrinks the buffer to the size the
 * encoder reports.
 */
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <brotli/encode.h>

namespace tavrin::assets::testing {

inline std::vector<std::uint8_t> compress(std::string_view text, int window_bits = 22) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    BrotliEncoderCompress(11, window_bits, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

}  // namespace tavrin::assets::testing
