// Opening a saved document goes through the shell's file associations: a document type of the
// test's own is registered to a probe program, which records what it was asked to open.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host_path.hpp"
#include "platform/documents.hpp"

#ifndef TAVRIN_OPEN_PROBE
#error "TAVRIN_OPEN_PROBE must name the probe program"
#endif

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* extension = L".tavrinprobe";
constexpr const wchar_t* program_id = L"TavrinProbe.Document";

void set_default_value(const std::wstring& key, const std::wstring& value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}

class OpenDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::wstring probe = testing::windows_path_of_host_file(TAVRIN_OPEN_PROBE);
        set_default_value(extension, program_id);
        set_default_value(std::wstring(program_id) + L"\\shell\\open\\command",
                          L"\"" + probe + L"\" \"%1\"");
        wchar_t temp[MAX_PATH + 1]{};
        folder_ = fs::path(std::wstring(temp, GetTempPathW(MAX_PATH + 1, temp))) /
                  (L"tavrin open \u00fc " + std::to_wstring(GetCurrentProcessId()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, extension);
        RegDeleteTreeW(HKEY_CLASSES_ROOT, program_id);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The probe runs on its own; wait for its record rather than for the process.
    static std::wstring wait_for_record(const fs::path& marker) {
        for (int attempt = 0; attempt < 600 && !fs::exists(marker); ++attempt) {
            Sleep(50);
        }
        std::ifstream in(marker, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()),
                            bytes.size() / sizeof(wchar_t));
    }

    fs::path folder_;
};

TEST_F(OpenDocumentTest, OpensTheFileWithTheApplicationRegisteredForItsType) {
    const fs::path document = folder_ / L"Leave letter (final) \u65e5.tavrinprobe";
    std::ofstream(document) << "content";

    open_with_default_application(document);

    EXPECT_EQ(wait_for_record(fs::path(document.wstring() + L".opened")), document.wstring());
}

}  // namespace
}  // namespace tavrin::platform
