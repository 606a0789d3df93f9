#pragma once

#include <string_view>

namespace tavrin::product {

inline constexpr std::string_view name = "Tavrin Agent";
inline constexpr std::string_view version = "1.0.2";
// The application's identity towards the platform (notifications, desktop entry, storage).
inline constexpr std::string_view identifier = "com.moxel.tavrinagent";
inline constexpr std::string_view company = "Moxel";

}  // namespace tavrin::product
