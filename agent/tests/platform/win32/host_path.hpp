#pragma once

#include <string>

namespace tavrin::testing {

// The build runs on Linux and names files by host paths; wine shows the host's root as drive Z:.
inline std::wstring windows_path_of_host_file(const std::string& host_path) {
    std::wstring path = L"Z:";
    for (const char c : host_path) {
        path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return path;
}

}  // namespace tavrin::testing
