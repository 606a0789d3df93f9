#pragma once

// Registers a file type to the open probe (open_probe.cpp) for the life of a test, so that the
// shell's "open" on such a file runs the probe, which records the path it was given.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host_path.hpp"

#ifndef TAVRIN_OPEN_PROBE
#error "TAVRIN_OPEN_PROBE must name the probe program"
#endif

namespace tavrin::testing {

class ProbeAssociation {
  public:
    explicit ProbeAssociation(std::wstring extension)
        : extension_(std::move(extension)), program_id_(L"TavrinProbe" + extension_) {
        const std::wstring probe = windows_path_of_host_file(TAVRIN_OPEN_PROBE);
        earlier_program_id_ = default_value(extension_);
        set_default_value(extension_, program_id_);
        set_default_value(program_id_ + L"\\shell\\open\\command", L"\"" + probe + L"\" \"%1\"");
    }
    // Gives the type back to the application it had before, if any.
    ~ProbeAssociation() {
        if (earlier_program_id_) {
            set_default_value(extension_, *earlier_program_id_);
        } else {
            RegDeleteTreeW(HKEY_CLASSES_ROOT, extension_.c_str());
        }
        RegDeleteTreeW(HKEY_CLASSES_ROOT, program_id_.c_str());
    }
    ProbeAssociation(const ProbeAssociation&) = delete;
    ProbeAssociation& operator=(const ProbeAssociation&) = delete;

    // The path the probe was asked to open for `document`, or "" when it never ran. The probe
    // runs on its own, so this waits for its record (up to half a minute) rather than a process,
    // and reads again while the file is still held by the probe or wine.
    static std::wstring opened_path(const std::filesystem::path& document) {
        const std::wstring record = document.wstring() + L".opened";
        for (int attempt = 0; attempt < 600; ++attempt) {
            if (auto text = read_record(record)) {
                return *text;
            }
            Sleep(50);
        }
        return {};
    }

  private:
    static std::optional<std::wstring> read_record(const std::wstring& record) {
        HANDLE file = CreateFileW(record.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return std::nullopt;
        }
        std::wstring text(4096, L'\0');
        DWORD read = 0;
        const BOOL ok = ReadFile(file, text.data(),
                                 static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
        CloseHandle(file);
        if (!ok || read == 0) {
            return std::nullopt;
        }
        text.resize(read / sizeof(wchar_t));
        return text;
    }

    static std::optional<std::wstring> default_value(const std::wstring& key) {
        std::wstring value(1024, L'\0');
        DWORD size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
                         value.data(), &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        value.resize(size / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0') {
            value.pop_back();
        }
        return value;
    }

    static void set_default_value(const std::wstring& key, const std::wstring& value) {
        HKEY handle = nullptr;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &handle, nullptr) != ERROR_SUCCESS) {
            return;  // the test then sees no record
        }
        RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }

    std::wstring extension_;
    std::wstring program_id_;
    std::optional<std::wstring> earlier_program_id_;
};

}  // namespace tavrin::testing
