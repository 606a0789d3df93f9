// The document command's rules together with the Win32 layer: where a document lands, under which
// name, what the page is answered and which documents are opened, on a Windows file system.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/document_saver.hpp"
#include "platform/documents.hpp"
#include "probe_association.hpp"
#include "scoped_environment.hpp"

namespace tavrin::commands {
namespace {

namespace fs = std::filesystem;
using testing::ProbeAssociation;
using testing::ScopedEnvironment;

std::string utf8(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path system_temp_path() {
    wchar_t buffer[MAX_PATH + 1]{};
    return fs::path(std::wstring(buffer, GetTempPathW(MAX_PATH + 1, buffer)));
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A user profile folder of the test's own, named in USERPROFILE while the test runs.
class DocumentSavingTest : public ::testing::Test {
  protected:
    DocumentSavingTest()
        : profile_(system_temp_path() /
                   (L"tavrin profile \u00e4 " + std::to_wstring(GetCurrentProcessId()))),
          environment_(L"USERPROFILE", profile_.wstring()) {
        fs::remove_all(profile_);
        fs::create_directories(profile_);
    }
    ~DocumentSavingTest() override {
        std::error_code ignored;
        fs::remove_all(profile_, ignored);
    }

    Result<std::string> save(std::string_view name, const std::vector<std::uint8_t>& bytes) {
        return save_and_open_document(*platform::make_document_system(), name, bytes);
    }

    fs::path profile_;
    ScopedEnvironment environment_;
    // Every type the tests save opens in the probe, never in a real application.
    const ProbeAssociation pdf_files_{L".pdf"};
    const ProbeAssociation text_files_{L".txt"};
    const ProbeAssociation csv_files_{L".csv"};
    const std::vector<std::uint8_t> pdf_{'%', 'P', 'D', 'F', '-', '1', '.', '4', 0, 0xE2};
};

TEST_F(DocumentSavingTest, SavesTheSanitisedNameInDownloadsAnswersThePathAndOpensIt) {
    fs::create_directory(profile_ / L"Downloads");

    const auto answer = save("Payslips/2026:Nov?.pdf", pdf_);

    const fs::path expected = profile_ / L"Downloads" / L"Payslips_2026_Nov_.pdf";
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, utf8(expected));
    EXPECT_EQ(read_file(expected), std::string(pdf_.begin(), pdf_.end()));
    EXPECT_EQ(ProbeAssociation::opened_path(expected), expected.wstring());
}

TEST_F(DocumentSavingTest, ANonAsciiNameIsTheSameNameOnDisk) {
    fs::create_directory(profile_ / L"Downloads");

    const auto answer =
        save("Bescheinigung f\xc3\xbcr J\xc3\xb6rg \xe6\x97\xa5\xe6\x9c\xac.txt", {'o', 'k'});

    const fs::path expected =
        profile_ / L"Downloads" / L"Bescheinigung f\u00fcr J\u00f6rg \u65e5\u672c.txt";
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, utf8(expected));
    EXPECT_EQ(read_file(expected), "ok");
    EXPECT_EQ(ProbeAssociation::opened_path(expected), expected.wstring());
}

TEST_F(DocumentSavingTest, WithoutADownloadsFolderTheTemporaryDirectoryIsUsedAndNothingCreated) {
    const std::string name =
        "tavrin-no-downloads-" + std::to_string(GetCurrentProcessId()) + ".csv";

    const auto answer = save(name, {'a', ',', 'b'});

    const fs::path expected = system_temp_path() / fs::path(name);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, utf8(expected));
    EXPECT_EQ(read_file(expected), "a,b");
    EXPECT_EQ(ProbeAssociation::opened_path(expected), expected.wstring());
    EXPECT_FALSE(fs::exists(profile_ / L"Downloads"));
    fs::remove(expected);
    fs::remove(expected.wstring() + L".opened");
}

TEST_F(DocumentSavingTest, APlainFileNamedDownloadsFailsWithTheSystemText) {
    std::ofstream(profile_ / L"Downloads") << "not a folder";

    const auto answer = save("report.pdf", pdf_);

    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(),
              "Failed to create file: " + platform::system_error_text(ERROR_PATH_NOT_FOUND));
}

TEST_F(DocumentSavingTest, DeviceNamesAreRefusedBeforeTheDeviceIsOpened) {
    fs::create_directory(profile_ / L"Downloads");
    for (const char* name : {"NUL.txt", "con", "COM1.pdf", "lpt9", ".."}) {
        const auto answer = save(name, pdf_);
        ASSERT_FALSE(answer.ok()) << name;
        EXPECT_EQ(answer.error().rfind("Failed to create file: ", 0), 0u) << answer.error();
    }
    EXPECT_TRUE(fs::is_empty(profile_ / L"Downloads"));
}

// Windows drops a name's trailing dots and blanks: "Payslip Nov.pdf. " is written as
// "Payslip Nov.pdf", and the page is answered with the file that is there.
TEST_F(DocumentSavingTest, ANameEndingInADotOrABlankIsAnsweredAsTheFileOnDisk) {
    fs::create_directory(profile_ / L"Downloads");

    const auto answer = save("Payslip Nov.pdf. ", pdf_);

    const fs::path expected = profile_ / L"Downloads" / L"Payslip Nov.pdf";
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, utf8(expected));
    EXPECT_EQ(read_file(expected), std::string(pdf_.begin(), pdf_.end()));
    EXPECT_EQ(ProbeAssociation::opened_path(expected), expected.wstring());
    for (const auto& entry : fs::directory_iterator(profile_ / L"Downloads")) {
        EXPECT_TRUE(entry.path() == expected || entry.path().extension() == L".opened")
            << entry.path();
    }

    // Dropping the dot makes a device name of "CON.": refused like "CON".
    const auto device = save("CON. ", pdf_);
    ASSERT_FALSE(device.ok());
    EXPECT_EQ(device.error().rfind("Failed to create file: ", 0), 0u) << device.error();
}

TEST_F(DocumentSavingTest, AHardLinkPlantedInTheTemporaryDirectoryIsRefusedBeforeItIsEmptied) {
    // No Downloads folder: the document goes to the shared temporary directory, where another
    // program has linked one of the user's own files under the document's name.
    const fs::path own_file = profile_ / L"notes.txt";
    std::ofstream(own_file) << "the user's own notes";
    const std::string name = "tavrin-linked-" + std::to_string(GetCurrentProcessId()) + ".txt";
    const fs::path planted = system_temp_path() / fs::path(name);
    fs::remove(planted);
    ASSERT_TRUE(CreateHardLinkW(planted.c_str(), own_file.c_str(), nullptr)) << GetLastError();

    const auto answer = save(name, {'p', 'a', 'y'});

    fs::remove(planted);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(),
              "Failed to create file: " + platform::system_error_text(ERROR_TOO_MANY_LINKS));
    EXPECT_EQ(read_file(own_file), "the user's own notes");
}

}  // namespace
}  // namespace tavrin::commands
