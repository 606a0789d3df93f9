#include "assets/resolve_asset.hpp"
#include "common/concat.hpp"
#include "common/percent_decode.hpp"

#include <array>

namespace tavrin::assets {
namespace {

std::string_view path_of(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    if (!url.starts_with(page_origin)) {
        return {};
    }
    const auto rest = url.substr(page_origin.size());
    // "tavrin://localhost.evil/..." is another origin, not a path on ours.
    if (!rest.empty() && rest.front() != '/') {
        return {};
    }
    return rest;
}

}  // namespace

std::string requested_key(std::string_view url) {
    auto path = path_of(url);
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    const std::string decoded = percent_decode(path);
    if (decoded.empty()) {
        return "/index.html";
    }
    // The name is the path without its leading "/"; the key puts one back.
    const std::string_view name =
        decoded.front() == '/' ? std::string_view(decoded).substr(1) : std::string_view(decoded);
    return concat({"/", name});
}

std::string_view mime_type_for(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> types{{
        {".html", "text/html"},
        {".htm", "text/html"},
        {".css", "text/css"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".txt", "text/plain"},
    }};
    for (const auto& [extension, type] : types) {
        if (key.ends_with(extension)) {
            return type;
        }
    }
    return "application/octet-stream";
}

std::optional<ServedAsset> resolve_asset(std::string_view url, const AssetTable& assets) {
    const std::string key = requested_key(url);
    const std::array<std::string, 4> candidates{key, key + ".html", key + "/index.html",
                                                "/index.html"};
    for (const auto& candidate : candidates) {
        if (auto body = assets.lookup(candidate)) {
            ServedAsset served;
            served.key = candidate;
            served.mime_type = std::string(mime_type_for(candidate));
            served.headers = {{"Access-Control-Allow-Origin", std::string(page_origin)},
                              {"Content-Type", served.mime_type}};
            served.body = std::move(*body);
            return served;
        }
    }
    return std::nullopt;
}

}  // namespace tavrin::assets
