/*
 * Tests the plain-file helpers (replace_plain_file, read_plain_file, delete_plain_file) and the
 * Win32 pieces open_own_plain_file and write_whole_content against a config.json in a fresh folder
 * for each test. The cases cover replacing with shorter content, a racing writer, read-only files,
 * folders, devices and pipes, another owner's file, a size limit on reading, and hard links.
 * Unlike write_document, a failed replace here reports system_error_text alone, with no "Failed to
 * create file: " prefix.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foreign_file.hpp"
#include "inbound_pipe.hpp"
#include "platform/documents.hpp"
#include "platform/plain_files.hpp"
#include "platform/win32/plain_disk_file.hpp"
#include "platform/win32/unique_handle.hpp"

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;

// The span views the text's own characters as bytes without copying, so it must not outlive the
// text; the literals passed here live for the whole program.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A fresh folder of the test's own under the system's temporary directory.
class PlainFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                (L"tavrin-plain-files-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 fs::path(info->name()).wstring());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ignored;
        // A test can leave the file marked read-only, which would make remove_all fail, so the
        // mark is cleared first.
        SetFileAttributesW(file().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(root_, ignored);
    }

    fs::path file() const { return root_ / "config.json"; }
    DWORD attributes() const { return GetFileAttributesW(file().c_str()); }

    fs::path root_;
};

TEST_F(PlainFilesTest, WritesReplacesAndReadsBack) {
    // The second content is shorter; reading back exactly it shows no tail of the first remained.
    ASSERT_TRUE(replace_plain_file(file(), bytes_of(R"({"employee_id":"a-longer-id"})")).ok());
    ASSERT_TRUE(replace_plain_file(file(), bytes_of(R"({"employee_id":"e-1"})")).ok());
    EXPECT_EQ(read_plain_file(file()), R"({"employee_id":"e-1"})");
    EXPECT_EQ(read_plain_file(root_ / "missing.json"), std::nullopt);
    // A folder reads as absent, the same as a missing file.
    EXPECT_EQ(read_plain_file(root_), std::nullopt);  // a folder
}

// Two instances write config.json at once: the second one's longer content lands between the
// first one's emptying the file and its write. The file then holds the first one's whole content,
// not followed by the tail of the longer one.
TEST_F(PlainFilesTest, AWriteOverALongerRacingOneLeavesOnlyItsOwnContent) {
    // The slow writer opens its handle first, then a whole replace with 30 bytes runs, then the
    // slow writer writes 21 bytes through its earlier handle. Reading back exactly those 21 bytes
    // shows write_whole_content leaves the file ending where its own bytes end, with no 9-byte
    // tail of the longer content.
    auto slowed = win32::open_own_plain_file(file());
    ASSERT_TRUE(slowed.ok()) << slowed.error().code;
    ASSERT_TRUE(replace_plain_file(file(), bytes_of(R"({"employee_id":"e-1234567890"})")).ok());
    ASSERT_TRUE(win32::write_whole_content(slowed->get(), bytes_of(R"({"employee_id":"e-1"})")));
    // Closes the slow writer's handle before the file is read.
    slowed->reset();
    EXPECT_EQ(read_plain_file(file()), R"({"employee_id":"e-1"})");
}

TEST_F(PlainFilesTest, AReadOnlyFileIsDeleted) {
    std::ofstream(file()) << "x";
    ASSERT_TRUE(SetFileAttributesW(file().c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(delete_plain_file(file()));
    // INVALID_FILE_ATTRIBUTES means the file no longer exists, so the read-only mark did not block
    // deletion.
    EXPECT_EQ(attributes(), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PlainFilesTest, AReadOnlyFileThatStillCannotBeDeletedKeepsItsMark) {
    std::ofstream(file()) << "x";
    ASSERT_TRUE(SetFileAttributesW(file().c_str(), FILE_ATTRIBUTE_READONLY));
    // Held open by another program that does not share deletion: the retry fails as well.
    win32::UniqueHandle holder(CreateFileW(file().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_FALSE(delete_plain_file(file()));
    // The holder is released before the attributes are checked, so the check sees the file as the
    // failed delete left it.
    holder.reset();
    ASSERT_NE(attributes(), INVALID_FILE_ATTRIBUTES);
    // After the failed delete the read-only mark must still be set.
    EXPECT_NE(attributes() & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(PlainFilesTest, AFolderIsNeitherDeletedNorRead) {
    // A folder under the file's name must survive every call and cause each one to fail.
    fs::create_directory(file());
    EXPECT_FALSE(delete_plain_file(file()));
    EXPECT_TRUE(fs::is_directory(file()));
    EXPECT_EQ(read_plain_file(file()), std::nullopt);
    EXPECT_FALSE(replace_plain_file(file(), bytes_of("x")).ok());
}

TEST_F(PlainFilesTest, ADeviceOrPipeInItsPlaceIsNeitherReadNorWritten) {
    testing::InboundPipe pipe(L"config");
    ASSERT_TRUE(pipe.listening());
    // The NUL device inside a folder, the \\.\NUL form and the test's own pipe must each be
    // refused with ERROR_INVALID_FUNCTION, and none of them may be read.
    const fs::path cases[] = {root_ / L"NUL", L"\\\\.\\NUL", pipe.path()};
    for (const auto& path : cases) {
        const auto result = replace_plain_file(path, bytes_of(R"({"employee_id":"e-1"})"));
        ASSERT_FALSE(result.ok()) << path;
        EXPECT_EQ(result.error(), system_error_text(ERROR_INVALID_FUNCTION)) << path;
    }
    EXPECT_EQ(pipe.bytes_written_by_client(), 0u);
    EXPECT_EQ(read_plain_file(root_ / L"NUL"), std::nullopt);
    EXPECT_EQ(read_plain_file(L"\\\\.\\NUL"), std::nullopt);
}

TEST_F(PlainFilesTest, AnotherUsersFileIsNotReplaced) {
    const auto planted = testing::planted_foreign_file();
    if (!planted) {
        GTEST_SKIP() << "no file of another owner: planting one takes root";
    }
    const auto before = read_plain_file(*planted);
    ASSERT_TRUE(before.has_value());

    const auto result = replace_plain_file(*planted, bytes_of(R"({"employee_id":"e-1"})"));

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), system_error_text(ERROR_ACCESS_DENIED));
    EXPECT_EQ(read_plain_file(*planted), before);
}

TEST_F(PlainFilesTest, AFileFarLargerThanTheRecordIsNotReadWhole) {
    const std::string record = R"({"employee_id":"e-1"})";
    // Exactly 64 KiB (65536 bytes) is still read whole; one more byte, 65537 in all, makes the
    // read fail.
    std::ofstream(file(), std::ios::binary)
        << record << std::string(64 * 1024 - record.size(), ' ');
    EXPECT_EQ(read_plain_file(file())->size(), 64u * 1024);
    std::ofstream(file(), std::ios::app | std::ios::binary) << ' ';
    EXPECT_FALSE(read_plain_file(file()).has_value());
}

TEST_F(PlainFilesTest, AHardLinkInItsPlaceIsNeitherEmptiedNorWritten) {
    const fs::path elsewhere = root_ / L"notes.txt";
    std::ofstream(elsewhere) << "the user's own notes";
    // config.json becomes a second name for notes.txt, so writing through it would change the
    // user's notes.
    ASSERT_TRUE(CreateHardLinkW(file().c_str(), elsewhere.c_str(), nullptr)) << GetLastError();

    const auto result = replace_plain_file(file(), bytes_of(R"({"employee_id":"e-1"})"));

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), system_error_text(ERROR_TOO_MANY_LINKS));
    // The refusal must leave the linked file's content unchanged.
    EXPECT_EQ(read_plain_file(elsewhere), "the user's own notes");
}

}  // namespace
}  // namespace tavrin::platform
