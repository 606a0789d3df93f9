// Stands in for a document's default application: records the path it was asked to open by
// writing it into "<path>.opened".
#include <windows.h>
// after windows.h, which it builds on
#include <shellapi.h>

#include <string>

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 2) {
        return 2;
    }
    const std::wstring opened = arguments[1];
    // Written under a temporary name and then renamed, so the record never appears half written.
    const std::wstring record = opened + L".opened";
    const std::wstring partial = record + L".partial";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    DWORD written = 0;
    WriteFile(file, opened.data(), static_cast<DWORD>(opened.size() * sizeof(wchar_t)), &written,
              nullptr);
    CloseHandle(file);
    LocalFree(arguments);
    return MoveFileExW(partial.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
