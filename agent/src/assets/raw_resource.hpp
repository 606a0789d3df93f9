#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavrin::assets {

// A file embedded as it is (bridge scripts, icon images).
struct RawResource {
    std::string_view key;
    std::span<const std::uint8_t> bytes;
};

inline std::optional<std::span<const std::uint8_t>> find_resource(
    std::span<const RawResource> resources, std::string_view key) {
    for (const auto& resource : resources) {
        if (resource.key == key) {
            return resource.bytes;
        }
    }
    return std::nullopt;
}

}  // namespace tavrin::assets
