#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrin {

// Paths from and to the UTF-8 text that the page and the commands speak: on Windows a path is
// UTF-16, and the plain std::string constructor would read the text in the system's code page.
inline std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_of(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace tavrin
