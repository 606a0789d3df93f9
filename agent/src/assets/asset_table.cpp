#include "assets/asset_table.hpp"

#include <algorithm>

#include <brotli/decode.h>

namespace tavrin::assets {

std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream,
                                                       std::size_t decoded_size) {
    std::vector<std::uint8_t> out(decoded_size);
    std::size_t written = decoded_size;
    // The buffer has exactly the recorded size: a stream that wants more fails here, one that
    // yields less is caught by the size check.
    const auto result = BrotliDecoderDecompress(stream.size(), stream.data(), &written, out.data());
    if (result != BROTLI_DECODER_RESULT_SUCCESS || written != decoded_size) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> AssetTable::lookup(std::string_view key) const {
    const auto it = std::lower_bound(
        entries_.begin(), entries_.end(), key,
        [](const EmbeddedAsset& entry, std::string_view k) { return entry.key < k; });
    if (it == entries_.end() || it->key != key) {
        return std::nullopt;
    }
    return brotli_decode(it->compressed, it->decoded_size);
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> AssetTable::list() const {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> all;
    for (const auto& entry : entries_) {
        if (auto bytes = brotli_decode(entry.compressed, entry.decoded_size)) {
            all.emplace_back(std::string(entry.key), std::move(*bytes));
        }
    }
    return all;
}

std::vector<std::string> AssetTable::policy_hashes(std::string_view) const {
    return {script_hash_};
}

}  // namespace tavrin::assets
