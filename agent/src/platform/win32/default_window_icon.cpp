#include "platform/win32/default_window_icon.hpp"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <type_traits>

namespace tavrin::platform::win32 {
namespace {

struct IconDeleter {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
struct ScreenDcDeleter {
    void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;
using UniqueScreenDc = std::unique_ptr<std::remove_pointer_t<HDC>, ScreenDcDeleter>;

// A bitmap's pixels as 32-bit BGRA, rows top to bottom; GDI converts other depths (the 1-bit
// mask becomes black and white).
std::optional<std::vector<std::uint8_t>> read_bgra(HDC dc, HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) !=
        height) {
        return std::nullopt;
    }
    return pixels;
}

}  // namespace

int icon_edge_or_default(int system_metric) {
    return system_metric > 0 ? system_metric : 32;
}

std::optional<RgbaImage> load_default_window_icon() {
    const int width = icon_edge_or_default(GetSystemMetrics(SM_CXICON));
    const int height = icon_edge_or_default(GetSystemMetrics(SM_CYICON));
    const UniqueIcon icon(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(application_icon_group), IMAGE_ICON,
                   width, height, LR_DEFAULTCOLOR)));
    if (!icon) {
        return std::nullopt;
    }
    ICONINFO parts{};
    if (!GetIconInfo(icon.get(), &parts)) {
        return std::nullopt;
    }
    const UniqueBitmap color(parts.hbmColor);
    const UniqueBitmap mask(parts.hbmMask);
    if (!color || !mask) {
        return std::nullopt;
    }
    const UniqueScreenDc dc(GetDC(nullptr));
    if (!dc) {
        return std::nullopt;
    }
    auto pixels = read_bgra(dc.get(), color.get(), width, height);
    if (!pixels) {
        return std::nullopt;
    }

    bool has_alpha = false;
    for (std::size_t i = 3; i < pixels->size() && !has_alpha; i += 4) {
        has_alpha = (*pixels)[i] != 0;
    }
    if (!has_alpha) {
        // An icon without alpha is transparent where its mask is set (white).
        const auto mask_pixels = read_bgra(dc.get(), mask.get(), width, height);
        if (!mask_pixels) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < pixels->size(); i += 4) {
            (*pixels)[i + 3] = (*mask_pixels)[i] != 0 ? 0 : 255;
        }
    }
    for (std::size_t i = 0; i < pixels->size(); i += 4) {
        std::swap((*pixels)[i], (*pixels)[i + 2]);  // BGRA -> RGBA
    }
    return RgbaImage{std::move(*pixels), width, height};
}

}  // namespace tavrin::platform::win32
