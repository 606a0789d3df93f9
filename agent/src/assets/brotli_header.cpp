#include "assets/brotli_header.hpp"

namespace tavrin::assets {
namespace {

// Brotli packs its fields least significant bit first.
class BitReader {
  public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<std::uint32_t> read(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (position_ / 8 >= bytes_.size()) {
                return std::nullopt;
            }
            const std::uint32_t bit = (bytes_[position_ / 8] >> (position_ % 8)) & 1u;
            value |= bit << i;
            ++position_;
        }
        return value;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

std::optional<int> read_window_bits(BitReader& in) {
    const auto first = in.read(1);
    if (!first) {
        return std::nullopt;
    }
    if (*first == 0) {
        return 16;
    }
    const auto n = in.read(3);
    if (!n) {
        return std::nullopt;
    }
    if (*n != 0) {
        return 17 + static_cast<int>(*n);
    }
    const auto m = in.read(3);
    if (!m || *m == 1) {  // 1 marks the large-window extension, not a plain stream
        return std::nullopt;
    }
    return *m == 0 ? 17 : 8 + static_cast<int>(*m);
}

}  // namespace

std::optional<BrotliStreamHeader> read_brotli_header(std::span<const std::uint8_t> stream) {
    BitReader in(stream);
    BrotliStreamHeader header;
    const auto window_bits = read_window_bits(in);
    const auto is_last = window_bits ? in.read(1) : std::nullopt;
    if (!is_last) {
        return std::nullopt;
    }
    header.window_bits = *window_bits;
    header.first_is_last = *is_last == 1;
    if (header.first_is_last) {
        const auto is_empty = in.read(1);
        if (!is_empty) {
            return std::nullopt;
        }
        if (*is_empty == 1) {
            return header;
        }
    }
    const auto nibbles_code = in.read(2);
    if (!nibbles_code || *nibbles_code == 3) {
        return std::nullopt;
    }
    const int nibbles = 4 + static_cast<int>(*nibbles_code);
    const auto length_minus_one = in.read(4 * nibbles);
    if (!length_minus_one) {
        return std::nullopt;
    }
    header.first_length = static_cast<std::size_t>(*length_minus_one) + 1;
    return header;
}

}  // namespace tavrin::assets
