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
    const std::wstring marker = opened + L".opened";
    HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    DWORD written = 0;
    WriteFile(file, opened.data(), static_cast<DWORD>(opened.size() * sizeof(wchar_t)), &written,
              nullptr);
    CloseHandle(file);
    LocalFree(arguments);
    return 0;
}
