#include "platform/documents.hpp"

#include <windows.h>
// after windows.h, which it builds on
#include <shellapi.h>

#include <array>
#include <cwctype>
#include <vector>

#include "platform/win32/plain_disk_file.hpp"
#include "platform/win32/utf16.hpp"

namespace tavrin::platform {
namespace {

std::optional<std::wstring> environment_variable(const wchar_t* name) {
    const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);  // counts the final null
    if (needed == 0) {
        return std::nullopt;
    }
    std::wstring value(needed, L'\0');
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(name, value.data(), needed);
    // 0 with no error is a variable set to the empty text.
    if (length >= needed || (length == 0 && GetLastError() != ERROR_SUCCESS)) {
        return std::nullopt;
    }
    value.resize(length);
    return value;
}

// Joins with one "\" unless `directory` already ends in a separator.
std::wstring join(std::wstring directory, std::wstring_view name) {
    if (directory.empty() || (directory.back() != L'\\' && directory.back() != L'/')) {
        directory += L'\\';
    }
    directory += name;
    return directory;
}

using GetTempPathFunction = DWORD(WINAPI*)(DWORD, LPWSTR);

// GetTempPath2W (Windows 11 and late Windows 10 builds) gives SYSTEM processes a private
// directory; older systems lack it, so it is looked up at run time.
GetTempPathFunction temp_path_function() {
    if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
        if (auto found = GetProcAddress(kernel, "GetTempPath2W")) {
            return reinterpret_cast<GetTempPathFunction>(reinterpret_cast<void*>(found));
        }
    }
    return &GetTempPathW;
}

std::wstring trim_trailing_space(std::wstring text) {
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back()))) {
        text.pop_back();
    }
    return text;
}

// The user's Downloads folder, files and default applications (the shell's \"open\" verb).
class WindowsDocuments final : public DocumentSystem {
  public:
    std::optional<std::filesystem::path> downloads_candidate() override;
    std::filesystem::path temporary_directory() override;
    // Win32 paths lose the trailing dots and blanks of their last part before the file system
    // sees them, so the answer names the file as it is on disk.
    bool drops_trailing_dots_and_blanks() override { return true; }
    bool entry_exists(const std::filesystem::path& path) override;
    Result<void> write_document(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes) override;
    void open_with_default_application(const std::filesystem::path& path) override;
};

}  // namespace

std::unique_ptr<DocumentSystem> make_document_system() {
    return std::make_unique<WindowsDocuments>();
}

std::optional<std::filesystem::path> WindowsDocuments::downloads_candidate() {
    const auto profile = environment_variable(L"USERPROFILE");
    if (!profile || !win32::is_valid_utf16(*profile)) {
        return std::nullopt;
    }
    return std::filesystem::path(join(*profile, L"Downloads"));
}

std::filesystem::path WindowsDocuments::temporary_directory() {
    const GetTempPathFunction get_temp_path = temp_path_function();
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    DWORD length = get_temp_path(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length > buffer.size()) {
        buffer.resize(length);
        length = get_temp_path(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (length == 0 || length > buffer.size()) {
        return {};
    }
    return std::filesystem::path(std::wstring(buffer.data(), length));
}

bool WindowsDocuments::entry_exists(const std::filesystem::path& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Result<void> WindowsDocuments::write_document(const std::filesystem::path& path,
                                              std::span<const std::uint8_t> bytes) {
    // Without a Downloads folder the name lies in the temporary folder, which other users and
    // programs may share: whatever they put there is never followed, waited on or filled.
    auto written = win32::write_own_plain_file(path, bytes);
    if (!written) {
        const auto& failure = written.error();
        return fail((failure.step == win32::PlainFileWriteFailure::Step::create
                         ? "Failed to create file: "
                         : "Failed to write file: ") +
                    system_error_text(static_cast<int>(failure.code)));
    }
    return {};
}

std::string system_error_text(int code) {
    std::array<wchar_t, 2048> buffer{};
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(code), 0, buffer.data(),
                                        static_cast<DWORD>(buffer.size()), nullptr);
    std::string message =
        length == 0
            ? std::string("Unknown error")
            : win32::utf16_to_utf8_lossy(trim_trailing_space(std::wstring(buffer.data(), length)));
    return message + " (os error " + std::to_string(code) + ")";
}

void WindowsDocuments::open_with_default_application(const std::filesystem::path& path) {
    // The shell's "open" verb with the file itself: the registered application starts, and no
    // command interpreter parses the path. Whatever happens next is not the caller's concern.
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.lpParameters = nullptr;
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&info);
}

}  // namespace tavrin::platform
