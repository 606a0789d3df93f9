#include "platform/win32/foreground_window.hpp"

#include <windows.h>
// after windows.h, which it builds on
#include <psapi.h>

#include <algorithm>
#include <array>

#include "platform/win32/unique_handle.hpp"
#include "platform/win32/utf16.hpp"

namespace tavrin::platform::win32 {
namespace {

// Fixed buffers, made afresh on each call: at most 511 units of title, and image paths of up to
// 259 units (a longer path makes the call fail rather than come back truncated).
constexpr int title_buffer_units = 512;
constexpr DWORD image_path_buffer_units = 260;

std::string window_title(HWND window) {
    std::array<wchar_t, title_buffer_units> buffer{};
    const int length = GetWindowTextW(window, buffer.data(), title_buffer_units);
    if (length <= 0) {
        return {};  // no title, or the call failed: both read as the empty title
    }
    const auto units = std::min<std::size_t>(static_cast<std::size_t>(length), buffer.size() - 1);
    return utf16_to_utf8_lossy(std::wstring_view(buffer.data(), units));
}

}  // namespace

std::optional<std::string> process_image_file_name(unsigned long process_id) {
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process) {
        return std::nullopt;
    }
    std::array<wchar_t, image_path_buffer_units> buffer{};
    const DWORD length =
        GetProcessImageFileNameW(process.get(), buffer.data(), image_path_buffer_units);
    if (length == 0) {
        return std::nullopt;
    }
    const auto units = std::min<std::size_t>(length, buffer.size() - 1);
    return image_file_name(std::wstring_view(buffer.data(), units));
}

std::string image_file_name(std::wstring_view device_path) {
    const auto separator = device_path.find_last_of(L"\\/");
    const auto name =
        separator == std::wstring_view::npos ? device_path : device_path.substr(separator + 1);
    return utf16_to_utf8_lossy(name);
}

std::optional<ForegroundSample> sample_foreground_window() {
    HWND window = GetForegroundWindow();
    if (window == nullptr) {
        return std::nullopt;
    }
    std::string title = window_title(window);

    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    if (process_id == 0) {
        return std::nullopt;
    }
    auto process_name = process_image_file_name(process_id);
    if (!process_name) {
        return std::nullopt;
    }
    return ForegroundSample{std::move(*process_name), std::move(title)};
}

}  // namespace tavrin::platform::win32
