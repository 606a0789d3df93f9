/*
 * Tests the record of the saved employee ID in config.json. encode_app_config and parse_app_config
 * turn an ID into a one-line JSON object and back, and ConfigFile saves, reads and removes that
 * file using the same text. Some tests drive ConfigFile directly by path. Others go through the
 * command fixture's invoke, so the commands that save or delete the file are covered too. Several
 * tests put something other than a plain file at the path (a folder, a symbolic or hard link, a
 * pipe, another user's file, an oversized file) and check that it is left as found and reads as no
 * ID.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "command_fakes.hpp"
#include "commands/config_file.hpp"
#include "support/another_users_file.hpp"
#include "support/pipe_release.hpp"

namespace tavrin::commands {
namespace {

using testing::CommandFixture;

TEST(ConfigFile, IsWrittenAsOneCompactObjectWithEscapesOfTheJsonWriter) {
    struct Case {
        std::string id;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"e-1", R"({"employee_id":"e-1"})"},
        {"", R"({"employee_id":""})"},
        {"a\"b\\c", R"({"employee_id":"a\"b\\c"})"},
        {"\b\t\n\f\r", R"({"employee_id":"\b\t\n\f\r"})"},
        {std::string("\x01\x1f\x7f", 3), "{\"employee_id\":\"\\u0001\\u001f\x7f\"}"},
        {std::string("nul\0x", 5), R"({"employee_id":"nul\u0000x"})"},
        {"día/ü €", "{\"employee_id\":\"día/ü €\"}"},
    };
    for (const auto& [id, content] : cases) {
        EXPECT_EQ(encode_app_config(id), content);
        EXPECT_EQ(parse_app_config(content), id) << content;
    }
    // The compact form has no blanks: 1 brace, 13 bytes for the quoted key, 1 colon, 5 for "e-1"
    // and 1 brace make 21 bytes.
    EXPECT_EQ(encode_app_config("e-1").size(), 21U);
}

// Besides the object with a string employee_id, a one-element array holding a string is also read
// as the ID. Other keys and nested values beside it are ignored, but a repeated key, a differently
// cased key or a non-string value answers no ID.
TEST(ConfigFile, ReaderAcceptsOnlyTheRecordForms) {
    struct Case {
        std::string content;
        std::optional<std::string> id;
    };
    // Only space, tab, CR and LF may surround the value, so a trailing form feed fails like
    // trailing text. Bytes before the opening brace, invalid UTF-8 anywhere, or a value that is
    // not a closed object or array all answer no ID.
    const std::vector<Case> cases = {
        {R"({"employee_id":"e-1"})", "e-1"},
        {R"({"employee_id":"e-1","department":{"id":[1,null]}})", "e-1"},
        {R"({"x":true,"employee_id":"e-1"})", "e-1"},
        {R"({"employee_id":"e-1","employee_id":"e-2"})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"Employee_Id":"e-1"})", std::nullopt},
        {R"({"employee_id":5})", std::nullopt},
        {R"({"employee_id":null})", std::nullopt},
        {R"(["e-1"])", "e-1"},
        {R"([])", std::nullopt},
        {R"(["e-1","e-2"])", std::nullopt},
        {R"([5])", std::nullopt},
        {" \t\r\n{\"employee_id\":\"e-1\"} \t\r\n", "e-1"},
        {"{\"employee_id\":\"e-1\"}\n", "e-1"},
        {"{\"employee_id\":\"e-1\"}x", std::nullopt},
        {"{\"employee_id\":\"e-1\"}\f", std::nullopt},
        {"{\"employee_id\":\"e-1\"}{}", std::nullopt},
        {"\xEF\xBB\xBF{\"employee_id\":\"e-1\"}", std::nullopt},
        {"{\"employee_id\":\"e-\xFF\"}", std::nullopt},
        {"{\"employee_id\":\"e-1\"}\xC3", std::nullopt},
        {R"({"employee_id":"caf\u00e9"})", "café"},
        {R"("e-1")", std::nullopt},
        {"null", std::nullopt},
        {"", std::nullopt},
        {R"({"employee_id":"e-1")", std::nullopt},
    };
    for (const auto& [content, id] : cases) {
        EXPECT_EQ(parse_app_config(content), id) << content;
    }
}

// saved() requires each answer to succeed and returns its text. A missing file, trailing garbage
// and a folder at the path must therefore all come back as empty text rather than an error.
TEST(ConfigFile, GetSavedEmployeeIdAnswersTheFilesIdOrEmptyText) {
    CommandFixture fixture;
    auto saved = [&] {
        auto answer = fixture.invoke("get_saved_employee_id");
        EXPECT_TRUE(answer && answer->ok());
        return answer->value().get<std::string>();
    };
    EXPECT_EQ(saved(), "");  // no file
    // Replacing the file between calls shows the ID is read again on each call.
    std::ofstream(fixture.config_path, std::ios::binary) << R"(["e-7"])";
    EXPECT_EQ(saved(), "e-7");
    std::ofstream(fixture.config_path, std::ios::binary) << R"({"employee_id":"e-1"}x)";
    EXPECT_EQ(saved(), "");
    std::filesystem::remove(fixture.config_path);
    // A directory with the file's name is not readable as a record and still answers empty text.
    std::filesystem::create_directory(fixture.config_path);
    EXPECT_EQ(saved(), "");
}

// A ConfigFile built without a path resolves config.json against the current directory on every
// save, read and remove. Switching directories between calls changes which file each call touches.
TEST(ConfigFile, LiesInTheWorkingDirectoryAtTheMomentOfEachAccess) {
    const auto original = std::filesystem::current_path();
    // The process ID in the folder name keeps concurrent runs of this test from sharing the
    // folder.
    const auto base = std::filesystem::temp_directory_path() /
                      ("tavrin-config-cwd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "one");
    std::filesystem::create_directories(base / "two");
    const ConfigFile config;

    std::filesystem::current_path(base / "one");
    config.save("e-1");
    EXPECT_EQ(config.saved_employee_id(), "e-1");
    std::filesystem::current_path(base / "two");
    EXPECT_EQ(config.saved_employee_id(), "");
    // Removing in "two", where nothing was saved, must leave the file in "one" untouched.
    config.remove();
    EXPECT_TRUE(std::filesystem::exists(base / "one" / "config.json"));
    std::filesystem::current_path(base / "one");
    config.remove();
    EXPECT_FALSE(std::filesystem::exists(base / "one" / "config.json"));

    // The original directory is restored before base is deleted, so later tests do not run inside
    // a removed folder.
    std::filesystem::current_path(original);
    std::filesystem::remove_all(base);
}

// The old content is longer than the new record, so a save that did not truncate would leave the
// tail of the old ID after the new object.
TEST(ConfigFile, SavingReplacesLongerContent) {
    CommandFixture fixture;
    std::ofstream(fixture.config_path, std::ios::binary)
        << R"({"employee_id":"a-much-longer-employee-id-than-the-next"})";
    fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-1"}});
    EXPECT_EQ(fixture.config_content(), R"({"employee_id":"e-1"})");
}

// The record is followed by 1 << 20 (1,048,576) blanks, which the reader accepts as trailing
// whitespace. The empty answer therefore shows the file is refused for its size, not its syntax.
TEST(ConfigFile, AFileFarLargerThanTheRecordIsNotReadWhole) {
    CommandFixture fixture;
    std::ofstream(fixture.config_path, std::ios::binary)
        << R"({"employee_id":"e-1"})" << std::string(1 << 20, ' ');
    EXPECT_EQ(ConfigFile(fixture.config_path).saved_employee_id(), "");
}

// Only root can hand a file to another user, so the test is skipped otherwise. The record must
// still hold the other owner's ID after a start.
TEST(ConfigFile, AnotherUsersFileInItsPlaceIsNeitherEmptiedNorWritten) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make a file of another user";
    }
    CommandFixture fixture;
    std::ofstream(fixture.config_path, std::ios::binary) << R"({"employee_id":"theirs"})";
    ASSERT_TRUE(tavrin::testing::give_to_another_user(fixture.config_path));
    fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-1"}});
    EXPECT_EQ(fixture.config_content(), R"({"employee_id":"theirs"})");
}

// Runs `step` where deleting from `folder` is refused although the file is the caller's own:
// as root in a child process that became an ordinary user (root may delete anything), else in
// a folder made read-only for the time of the step.
void run_where_deleting_is_refused(const std::filesystem::path& folder,
                                   const std::filesystem::path& file,
                                   const std::function<void()>& step) {
    // Without root, the folder loses owner write, which unlinking needs, and gets owner_all back
    // after the step.
    if (::geteuid() != 0) {
        std::filesystem::permissions(
            folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        step();
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        return;
    }
    // The chown makes the file the child's own once it drops to that user, so any refusal comes
    // from the folder rather than from the file's owner.
    constexpr uid_t nobody = 65534;
    ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first because after setuid gives up root the process can no longer
        // change its group. Exit code 2 then fails the parent's status check.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
            ::_exit(2);
        }
        // _exit ends the child without running exit handlers or destructors inherited from the
        // parent.
        step();
        ::_exit(0);
    }
    int status = 0;
    // The parent requires a normal exit with status 0, so a failed drop of privileges or a crash
    // of the child fails the test.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The file is read-only for everyone before the delete is refused. The exact-mode check afterwards
// means any mode change made while trying to delete must not outlive the failure.
TEST(ConfigFile, AFailedDeleteLeavesTheFilesModeAsItWas) {
    CommandFixture fixture;
    { std::ofstream(fixture.config_path) << R"({"employee_id":"old"})"; }
    std::filesystem::permissions(fixture.config_path, std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
    const ConfigFile config(fixture.config_path);
    run_where_deleting_is_refused(fixture.folder, fixture.config_path, [&] { config.remove(); });
    ASSERT_TRUE(std::filesystem::exists(fixture.config_path));
    // Masking with perms::all keeps only the nine read, write and execute bits.
    EXPECT_EQ(
        std::filesystem::status(fixture.config_path).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
            std::filesystem::perms::others_read);
}

// The link points at a real record in the same folder. Save must not write through it, reading
// must not report the target's "outside" ID, and remove must unlink only the link.
TEST(ConfigFile, ALinkInItsPlaceIsNeitherFollowedNorReadAndDeletingRemovesOnlyTheLink) {
    CommandFixture fixture;
    const auto outside = fixture.folder / "outside.json";
    { std::ofstream(outside) << R"({"employee_id":"outside"})"; }
    std::filesystem::create_symlink(outside, fixture.config_path);
    const ConfigFile config(fixture.config_path);

    config.save("e-1");
    EXPECT_EQ(config.saved_employee_id(), "");
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), R"({"employee_id":"outside"})");

    config.remove();
    EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::symlink_status(fixture.config_path)));
    EXPECT_TRUE(std::filesystem::exists(outside));

    // A dangling link: saving creates nothing at the place it points to.
    const auto missing = fixture.folder / "elsewhere";
    std::filesystem::create_symlink(missing, fixture.config_path);
    config.save("e-1");
    // symlink_status checks the path itself, so existence is tested without following anything.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(missing)));
}

// A plain open of a named pipe blocks until its other end is opened, so save and read must both
// return without that happening.
TEST(ConfigFile, APipeInItsPlaceIsNeitherWaitedOnNorWritten) {
    CommandFixture fixture;
    ASSERT_EQ(::mkfifo(fixture.config_path.c_str(), 0600), 0);
    const ConfigFile config(fixture.config_path);
    EXPECT_TRUE(tavrin::testing::returns_without_waiting_on(
        fixture.config_path, [&] { config.save("e-1"); }, O_RDONLY));
    EXPECT_TRUE(tavrin::testing::returns_without_waiting_on(
        fixture.config_path, [&] { EXPECT_EQ(config.saved_employee_id(), ""); }, O_WRONLY));

    // With a reader waiting at the other end, nothing is written into the pipe either.
    const int reader = ::open(fixture.config_path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    config.save("e-1");
    char buffer[64];
    // A non-blocking read returns 0 when no writer holds the pipe and -1 when one does but sent
    // nothing; either way no bytes arrived.
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0);  // nothing was sent
    ::close(reader);
    // The pipe must still be in place, not replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(fixture.config_path));
}

// A hard link makes config.json and notes.txt the same file, so truncating or writing through the
// config path would change the notes.
TEST(ConfigFile, AHardLinkInItsPlaceIsNeitherEmptiedNorWritten) {
    CommandFixture fixture;
    const auto elsewhere = fixture.folder / "notes.txt";
    { std::ofstream(elsewhere) << "the user's own notes"; }
    std::filesystem::create_hard_link(elsewhere, fixture.config_path);

    ConfigFile(fixture.config_path).save("e-1");

    std::ifstream in(elsewhere);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's own notes");
}

}  // namespace
}  // namespace tavrin::commands
