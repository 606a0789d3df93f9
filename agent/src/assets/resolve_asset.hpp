#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_table.hpp"

namespace tavrin::assets {

// The origin under which the window's page and its files are served.
inline constexpr std::string_view page_origin = "tavrin://localhost";

// A successful answer to a request for a page file.
struct ServedAsset {
    std::string key;        // the file that answers, e.g. "/index.html"
    std::string mime_type;  // typed by the file actually served
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

// Answers a request URL from the table: the file itself, then "<key>.html", then
// "<key>/index.html", then "/index.html". nullopt only when even the page itself is missing.
std::optional<ServedAsset> resolve_asset(std::string_view url, const AssetTable& assets);

// The table key that a request URL names, before any fallback ("/index.html" for the bare origin).
std::string requested_key(std::string_view url);

// The MIME type for a file key, by its extension.
std::string_view mime_type_for(std::string_view key);

}  // namespace tavrin::assets
