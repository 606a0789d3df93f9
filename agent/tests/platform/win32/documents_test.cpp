/*
 * Tests the Win32 document system from make_document_system: where a profile's Downloads folder is
 * taken to be, which temporary directory is used, whether an entry exists, how write_document
 * writes or replaces a file and which targets it refuses, and how system_error_text is formed. The
 * DocumentsTest fixture gives each test its own folder, cleared before and after it runs. A
 * refused write is always expected to fail with "Failed to create file: " followed by
 * system_error_text of one specific Windows error code, so the code chosen matters as much as the
 * failure.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foreign_file.hpp"
#include "inbound_pipe.hpp"
#include "platform/documents.hpp"
#include "scoped_environment.hpp"

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;

using testing::InboundPipe;
using testing::ScopedEnvironment;

// GetTempPathW returns the count of characters written without the terminating null, so the string
// holds exactly the path, including the trailing backslash the call puts on it; the
// TemporaryDirectory test compares against this form.
std::wstring system_temp_path() {
    wchar_t buffer[MAX_PATH + 1]{};
    return std::wstring(buffer, GetTempPathW(MAX_PATH + 1, buffer));
}

// A fresh folder of the test's own under the system's temporary directory.
class DocumentsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep the folders of parallel processes and of different
        // tests apart.
        root_ = fs::path(system_temp_path()) /
                (L"tavrin-documents-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 fs::path(info->name()).wstring());
        // Clears whatever an earlier run that was cut short left behind under the same name.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        // The error_code overload keeps TearDown from throwing when something inside is still held
        // open.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    static std::string read_file(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path root_;
};

TEST(DownloadsCandidate, JoinsTheProfileFolderWithDownloadsOnce) {
    // A trailing separator is not doubled, forward slashes stay as given, and non-ASCII profile
    // names pass through unchanged.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"C:\\Users\\asha", L"C:\\Users\\asha\\Downloads"},
        {L"C:\\Users\\asha\\", L"C:\\Users\\asha\\Downloads"},
        {L"C:/Users/asha/", L"C:/Users/asha/Downloads"},
        {L"D:\\Profiles\\J\u00f6rg \u65e5", L"D:\\Profiles\\J\u00f6rg \u65e5\\Downloads"},
    };
    for (const auto& [profile, expected] : cases) {
        ScopedEnvironment environment(L"USERPROFILE", profile);
        const auto candidate = make_document_system()->downloads_candidate();
        ASSERT_TRUE(candidate.has_value());
        EXPECT_EQ(candidate->wstring(), expected);
    }
}

TEST(DownloadsCandidate, NoneWithoutAProfileOrWithOneThatIsNotValidUnicode) {
    {
        ScopedEnvironment environment(L"USERPROFILE", std::nullopt);
        EXPECT_FALSE(make_document_system()->downloads_candidate().has_value());
    }
    {
        // 0xD800 is a high surrogate with no low surrogate after it, so the value cannot be
        // converted to valid Unicode and no candidate is expected.
        ScopedEnvironment environment(L"USERPROFILE",
                                      std::wstring{L'C', L':', L'\\', wchar_t(0xD800), L'x'});
        EXPECT_FALSE(make_document_system()->downloads_candidate().has_value());
    }
}

TEST(TemporaryDirectory, IsTheSystemTemporaryPath) {
    EXPECT_EQ(make_document_system()->temporary_directory().wstring(), system_temp_path());
}

TEST_F(DocumentsTest, AnyKindOfEntryCountsAsPresent) {
    fs::create_directory(root_ / L"folder");
    // A plain file named Downloads must count as present just as a folder does.
    std::ofstream(root_ / L"Downloads") << "a plain file";

    EXPECT_TRUE(make_document_system()->entry_exists(root_ / L"folder"));
    EXPECT_TRUE(make_document_system()->entry_exists(root_ / L"Downloads"));
    EXPECT_FALSE(make_document_system()->entry_exists(root_ / L"missing"));
}

TEST_F(DocumentsTest, WritesEveryByteAndReplacesAnEarlierFileOfTheSameName) {
    const fs::path path = root_ / L"Zeugnis \u00fc.pdf";
    // The NUL, 255 and newline bytes check that the bytes are written unchanged, with no text-mode
    // translation.
    const std::vector<std::uint8_t> first{'%', 'P', 'D', 'F', 0, 255, '\n', 'x', 'y', 'z'};
    const std::vector<std::uint8_t> second{0, 1, 2};

    ASSERT_TRUE(make_document_system()->write_document(path, first).ok());
    EXPECT_EQ(read_file(path), std::string(first.begin(), first.end()));
    // The second content (3 bytes) is shorter than the first (10 bytes); reading back exactly 3
    // bytes shows the old tail was not left behind.
    ASSERT_TRUE(make_document_system()->write_document(path, second).ok());
    EXPECT_EQ(read_file(path), std::string(second.begin(), second.end()));
}

TEST_F(DocumentsTest, NoBytesMakeAnEmptyFile) {
    const fs::path path = root_ / L"empty.txt";
    std::ofstream(path) << "old content";

    // An empty byte vector must still truncate "old content" to size 0 rather than leave the file
    // untouched.
    ASSERT_TRUE(make_document_system()->write_document(path, {}).ok());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(DocumentsTest, AFileOpenedByAnotherProgramIsStillReplaced) {
    const fs::path path = root_ / L"shared.txt";
    std::ofstream(path) << "old";
    // The reader shares read, write and delete access, and the write is expected to succeed while
    // this handle is still open.
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);

    const std::vector<std::uint8_t> bytes{'n', 'e', 'w'};
    const auto result = make_document_system()->write_document(path, bytes);
    CloseHandle(reader);

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(read_file(path), "new");
}

TEST_F(DocumentsTest, CreateFailuresCarryTheSystemTextAndCode) {
    std::ofstream(root_ / L"Downloads") << "a plain file, not a folder";
    const std::vector<std::uint8_t> bytes{'x'};
    // A newline is not allowed in a Windows file name, and a plain file standing where a folder is
    // expected gives the same code as a missing folder.
    const std::pair<fs::path, int> cases[] = {
        {root_ / L"line\nfeed.txt", ERROR_INVALID_NAME},
        {root_ / L"Downloads" / L"a.txt", ERROR_PATH_NOT_FOUND},  // a file where a folder should be
        {root_ / L"no-such-folder" / L"a.txt", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& [path, code] : cases) {
        const auto result = make_document_system()->write_document(path, bytes);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "Failed to create file: " + system_error_text(code));
    }
    // The refused name must not leave any file behind.
    EXPECT_FALSE(fs::exists(root_ / L"line\nfeed.txt"));
}

// Whatever the name rules let through or a caller composes, the writer itself never writes to
// a device or into a pipe.
TEST_F(DocumentsTest, DevicesAndPipesAreRefusedUnwritten) {
    InboundPipe pipe(L"documents");
    ASSERT_TRUE(pipe.listening());
    const std::vector<std::uint8_t> bytes{'p', 'a', 'y'};
    const fs::path cases[] = {
        root_ / L"NUL", root_ / L"COM1", L"\\\\.\\NUL", L"\\\\.\\COM1", pipe.path(),
    };
    for (const auto& path : cases) {
        const auto result = make_document_system()->write_document(path, bytes);
        ASSERT_FALSE(result.ok()) << path;
        EXPECT_EQ(result.error(),
                  "Failed to create file: " + system_error_text(ERROR_INVALID_FUNCTION))
            << path;
    }
    // The pipe server would hold any bytes a client wrote, so zero here means no attempt reached
    // the pipe.
    EXPECT_EQ(pipe.bytes_written_by_client(), 0u);
    // No attempt may have created a file in the folder either.
    EXPECT_TRUE(fs::is_empty(root_));
}

TEST_F(DocumentsTest, AnotherUsersFileIsNeitherEmptiedNorWritten) {
    const auto planted = testing::planted_foreign_file();
    // A foreign file exists only when the set-up ran as root; otherwise the test is skipped rather
    // than failed.
    if (!planted) {
        GTEST_SKIP() << "no file of another owner: planting one takes root";
    }
    const std::string before = read_file(*planted);
    const std::vector<std::uint8_t> bytes{'p', 'a', 'y'};

    const auto result = make_document_system()->write_document(*planted, bytes);

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Failed to create file: " + system_error_text(ERROR_ACCESS_DENIED));
    // The file's content must be the same as before the refused write.
    EXPECT_EQ(read_file(*planted), before);
}

TEST(SystemErrorText, IsTheSystemMessageWithoutTrailingSpaceAndTheCode) {
    for (const int code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_NAME}) {
        wchar_t buffer[512]{};
        // The expected text is built independently: the system message for the code, with trailing
        // whitespace such as the line break trimmed, followed by " (os error N)".
        const DWORD length =
            FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(code), 0, buffer, 512, nullptr);
        ASSERT_GT(length, 0u);
        std::wstring message(buffer, length);
        while (!message.empty() && iswspace(message.back())) {
            message.pop_back();
        }
        const std::string suffix = " (os error " + std::to_string(code) + ")";
        const std::string text = system_error_text(code);

        // Narrowing each wchar_t to char is only valid because these messages are ASCII.
        EXPECT_EQ(text, std::string(message.begin(), message.end()) + suffix);  // ASCII here
        // The character just before the suffix must not be whitespace, so trimming happened before
        // the suffix was appended.
        EXPECT_FALSE(isspace(static_cast<unsigned char>(text[text.size() - suffix.size() - 1])));
    }
}

}  // namespace
}  // namespace tavrin::platform
