#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin::assets {

// One page file as the build stores it: a single brotli stream of the whole file.
struct EmbeddedAsset {
    std::string_view key;  // "/index.html", "/assets/javascript.svg", ...
    std::span<const std::uint8_t> compressed;
    std::size_t decoded_size;
};

// The page's files, read-only for the whole run. Every lookup decodes the file anew into a
// buffer of its own, so lookups may run on any thread at the same time.
class AssetTable {
  public:
    // `entries` must be sorted by key and outlive the table (the generated data is static).
    AssetTable(std::span<const EmbeddedAsset> entries, std::string script_hash)
        : entries_(entries), script_hash_(std::move(script_hash)) {}

    // The decoded bytes, or nullopt when the key is absent or its stream does not decode.
    std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const;

    // Every (key, decoded bytes) pair; assets that do not decode are left out.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> list() const;

    // Content-security-policy hashes for a page: the one script hash, whatever the page.
    std::vector<std::string> policy_hashes(std::string_view page_key) const;

    std::span<const EmbeddedAsset> entries() const { return entries_; }

  private:
    std::span<const EmbeddedAsset> entries_;
    std::string script_hash_;
};

// Decodes one whole brotli stream whose decoded length is known; nullopt on any damage.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream,
                                                       std::size_t decoded_size);

// The page's files as embedded in this program (generated at build time).
AssetTable embedded_page_assets();

}  // namespace tavrin::assets
