// Opening a saved document goes through the shell's file associations: a document type of the
// test's own is registered to a probe program, which records what it was asked to open.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/documents.hpp"
#include "probe_association.hpp"

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;

TEST(OpenWithDefaultApplication, OpensTheFileWithTheApplicationRegisteredForItsType) {
    const testing::ProbeAssociation association(L".tavrinprobe");
    wchar_t temp[MAX_PATH + 1]{};
    const fs::path folder = fs::path(std::wstring(temp, GetTempPathW(MAX_PATH + 1, temp))) /
                            (L"tavrin open \u00fc " + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(folder);
    // Blanks, brackets and non-ASCII text reach the application as one argument, unchanged.
    const fs::path document = folder / L"Leave letter (final) \u65e5.tavrinprobe";
    std::ofstream(document) << "content";

    make_document_system()->open_with_default_application(document);

    EXPECT_EQ(testing::ProbeAssociation::opened_path(document), document.wstring());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace tavrin::platform
