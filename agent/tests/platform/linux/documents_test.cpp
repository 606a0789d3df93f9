/*
 * Tests the Linux document system and the save-and-open command built on it. The areas covered are
 * private file writes, the exact error text for failed creates and writes, entry existence, the
 * temporary directory, and how the downloads folder is found. The command tests also cover name
 * cleaning and shortening, and the refusal of files owned by another user or reachable through a
 * second hard link. Each test runs in a per-process folder under the system temp directory, with
 * HOME and TMPDIR pointed into it and XDG_CONFIG_HOME unset, so the code only sees files the test
 * made. Command tests swap in a documents object that records opens instead of starting an
 * application.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "commands/command_services.hpp"
#include "platform/documents.hpp"
#include "platform/forwarding_documents.hpp"
#include "platform/linux/regular_file.hpp"
#include "support/another_users_file.hpp"
#include "support/pipe_release.hpp"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A missing file gives an empty string, because the stream
// fails at once.
std::string content_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Turns text into the byte vector the write calls take, one byte per char.
std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

// A fresh folder, and HOME, XDG_CONFIG_HOME and TMPDIR pointed into it for the test's length.
class DocumentsTest : public ::testing::Test {
  protected:
    // The folder name carries the process id, so concurrent runs of the binary do not share it.
    // remove_all first clears what a run that never reached TearDown left behind. Creating
    // home()/.config also creates root_ and home().
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tavrin-documents-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(home() / ".config");
        fs::create_directories(temp());
        // Each variable's prior value, or nullopt when it was unset, is saved before it is
        // changed, so TearDown can restore the exact state, unset variables included. With
        // XDG_CONFIG_HOME unset, the code falls back to HOME/.config, which lies inside the
        // fixture.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "TMPDIR"}) {
            const char* value = std::getenv(name);
            saved_environment_.emplace_back(
                name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("HOME", home().c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::setenv("TMPDIR", temp().c_str(), 1);
    }
    // Restores the environment first. A variable that had a value gets it back; a variable that
    // had none is unset again.
    void TearDown() override {
        for (const auto& [name, value] : saved_environment_) {
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
        fs::remove_all(root_);
    }

    fs::path home() const { return root_ / "home"; }
    fs::path temp() const { return root_ / "tmp"; }

    fs::path root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_environment_;
};

// The expected text is the system message followed by the errno value in parentheses, here the
// Linux numbers 2 and 13.
TEST_F(DocumentsTest, SystemErrorTextIsTheMessageAndTheCode) {
    EXPECT_EQ(platform::system_error_text(ENOENT), "No such file or directory (os error 2)");
    EXPECT_EQ(platform::system_error_text(EACCES), "Permission denied (os error 13)");
}

// Masking with perms::all drops the file-type bits, leaving only the mode, which must be exactly
// owner read and write.
TEST_F(DocumentsTest, WritesANewPrivateFileAndReplacesAnExistingOnesContent) {
    const fs::path path = temp() / "a.pdf";
    ASSERT_TRUE(platform::make_document_system()
                    ->write_document(path, bytes_of("first, longer content"))
                    .ok());
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The shorter second content must leave no tail of the longer first one. An empty vector must
    // still leave an existing file of size zero.
    ASSERT_TRUE(platform::make_document_system()->write_document(path, bytes_of("second")).ok());
    EXPECT_EQ(content_of(path), "second");
    ASSERT_TRUE(platform::make_document_system()->write_document(path, {}).ok());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0U);
}

// Every case must fail before any byte is written. The symlink points at target, and target still
// holding "keep" shows the link was not followed.
TEST_F(DocumentsTest, CreateFailuresAnswerTheSystemErrorAndWriteNothing) {
    const fs::path target = root_ / "target.txt";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, temp() / "link.pdf");
    ASSERT_EQ(::mkfifo((temp() / "pipe.pdf").c_str(), 0600), 0);
    std::ofstream(temp() / "plain") << "x";

    struct Case {
        fs::path path;
        std::string error;
    };
    // Error 40 for the link means the last component is opened without following symlinks. Error 6
    // for the fifo is what a non-blocking write-only open gives when no reader exists. The
    // 300-byte name exceeds the 255-byte component limit.
    const std::vector<Case> cases = {
        {temp() / "link.pdf",
         "Failed to create file: Too many levels of symbolic links (os error 40)"},
        // A pipe with no reader must not block the window's thread.
        {temp() / "pipe.pdf", "Failed to create file: No such device or address (os error 6)"},
        {temp() / "missing" / "a.pdf",
         "Failed to create file: No such file or directory (os error 2)"},
        {temp() / "plain" / "a.pdf", "Failed to create file: Not a directory (os error 20)"},
        {temp() / std::string(300, 'n'), "Failed to create file: File name too long (os error 36)"},
    };
    // A fresh document system per case, so no state carries between attempts. Streaming the path
    // names the failing case in the message.
    for (const auto& [path, error] : cases) {
        auto written = platform::make_document_system()->write_document(path, bytes_of("data"));
        ASSERT_FALSE(written.ok()) << path;
        EXPECT_EQ(written.error(), error);
    }
    EXPECT_EQ(content_of(target), "keep");
}

// Ignoring SIGXFSZ makes the over-limit write fail with EFBIG instead of killing the process. The
// limit and the handler are restored right after the write, before any assertion on it. Example:
// 5000 bytes against a 1000-byte limit leave exactly 1000 bytes, so the partial file is kept, not
// removed.
TEST_F(DocumentsTest, AFailedWriteAnswersTheWriteErrorAndLeavesThePartialFile) {
    // A file size limit makes the write stop part way, as a full disk would.
    const fs::path path = temp() / "big.pdf";
    struct rlimit original {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &original), 0);
    auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = original;
    limited.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto written = platform::make_document_system()->write_document(
        path, std::vector<std::uint8_t>(5000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previous_handler);

    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "Failed to write file: File too large (os error 27)");
    EXPECT_EQ(fs::file_size(path), 1000U);
}

// The dangling link must count as present, so existence is checked on the entry itself and not on
// its target.
TEST_F(DocumentsTest, EntryExistsForAnyKindOfEntry) {
    fs::create_directory(temp() / "dir");
    std::ofstream(temp() / "file") << "x";
    fs::create_symlink(temp() / "nowhere", temp() / "dangling");
    EXPECT_TRUE(platform::make_document_system()->entry_exists(temp() / "dir"));
    EXPECT_TRUE(platform::make_document_system()->entry_exists(temp() / "file"));
    EXPECT_TRUE(platform::make_document_system()->entry_exists(temp() / "dangling"));
    EXPECT_FALSE(platform::make_document_system()->entry_exists(temp() / "nothing"));
}

// The fixture's TMPDIR is absolute and is used as is. An empty, a relative and an unset TMPDIR all
// give /tmp.
TEST_F(DocumentsTest, TemporaryDirectoryIsTmpdirWhenAbsoluteElseTmp) {
    EXPECT_EQ(platform::make_document_system()->temporary_directory(), temp());
    for (const char* value : {"", "relative/tmp"}) {
        ::setenv("TMPDIR", value, 1);
        EXPECT_EQ(platform::make_document_system()->temporary_directory(), "/tmp") << value;
    }
    ::unsetenv("TMPDIR");
    EXPECT_EQ(platform::make_document_system()->temporary_directory(), "/tmp");
}

// The command with the real platform, except that opening is only recorded.
class RecordingDocuments : public platform::ForwardingDocuments {
  public:
    // Shared so that save can still read the list after the documents object it belongs to has
    // been destroyed.
    std::shared_ptr<std::vector<fs::path>> opened = std::make_shared<std::vector<fs::path>>();
    // Only records the path, so no application is started during these tests.
    void open_with_default_application(const fs::path& path) override { opened->push_back(path); }
};

// The command's answer, together with every path it asked to open, in order.
struct SaveCall {
    Result<std::string> answer;
    std::vector<fs::path> opened;
};

// Runs the command once against a fresh recording object. The shared list is taken before the call
// and copied into the result afterwards.
SaveCall save(std::string_view name, std::string_view content) {
    auto documents = std::make_unique<RecordingDocuments>();
    auto opened = documents->opened;
    auto answer = commands::save_and_open_document(*documents, name, bytes_of(content));
    return {std::move(answer), *opened};
}

// Each of '/', ':' and '?' becomes '_', so "a/b:c?.pdf" is saved as "a_b_c_.pdf". Saving the same
// name twice overwrites the first file rather than choosing a new name, and the answer is the full
// path.
TEST_F(DocumentsTest, SavesIntoTheDownloadsFolderWhenItExists) {
    fs::create_directory(home() / "Downloads");
    auto first = save("a/b:c?.pdf", "one");
    auto second = save("a/b:c?.pdf", "two");
    const fs::path expected = home() / "Downloads" / "a_b_c_.pdf";
    ASSERT_TRUE(first.answer.ok()) << first.answer.error();
    ASSERT_TRUE(second.answer.ok());
    EXPECT_EQ(first.answer.value(), expected.string());
    EXPECT_EQ(second.answer.value(), expected.string());
    EXPECT_EQ(content_of(expected), "two");
    EXPECT_EQ(second.opened, std::vector<fs::path>{expected});
}

// The $HOME in the user-dirs entry is expanded with the fixture's HOME, and a non-ASCII folder
// name is used exactly as written.
TEST_F(DocumentsTest, SavesIntoTheConfiguredDownloadFolder) {
    fs::create_directory(home() / "Téléchargements");
    std::ofstream(home() / ".config" / "user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n";
    auto saved = save("r.txt", "text");
    ASSERT_TRUE(saved.answer.ok());
    EXPECT_EQ(saved.answer.value(), (home() / "Téléchargements" / "r.txt").string());
}

// Without ~/Downloads the document goes to TMPDIR, and no Downloads folder is created for it.
// Empty content still saves and is opened.
TEST_F(DocumentsTest, WithoutADownloadsFolderSavesIntoTheTemporaryDirectoryAndCreatesNothing) {
    auto saved = save("r.csv", "");
    ASSERT_TRUE(saved.answer.ok());
    EXPECT_EQ(saved.answer.value(), (temp() / "r.csv").string());
    EXPECT_FALSE(fs::exists(home() / "Downloads"));
    EXPECT_EQ(saved.opened, std::vector<fs::path>{temp() / "r.csv"});

    ::unsetenv("HOME");
    saved = save("s.csv", "x");
    ASSERT_TRUE(saved.answer.ok());
    EXPECT_EQ(saved.answer.value(), (temp() / "s.csv").string());
}

// 88 copies of a 3-byte character make a 264-byte stem, 268 bytes with ".pdf", over the 255-byte
// limit. The saved name must fit, keep ".pdf", and start with a leading part of the stem.
TEST_F(DocumentsTest, ANameLongerThanTheFileSystemTakesIsSavedShortenedWithItsExtension) {
    fs::create_directory(home() / "Downloads");
    // 92 characters and valid on Windows, but 268 bytes of UTF-8.
    std::string stem;
    for (int i = 0; i < 88; ++i) {
        stem += "\u0935";
    }
    auto saved = save(stem + ".pdf", "payslip");
    ASSERT_TRUE(saved.answer.ok()) << saved.answer.error();
    const fs::path path = saved.answer.value();
    const std::string name = path.filename().string();
    EXPECT_EQ(path.parent_path(), home() / "Downloads");
    EXPECT_LE(name.size(), 255U);
    EXPECT_TRUE(name.ends_with(".pdf")) << name;
    EXPECT_TRUE(stem.starts_with(name.substr(0, name.size() - 4))) << name;
    EXPECT_EQ(content_of(path), "payslip");
    EXPECT_EQ(saved.opened, std::vector<fs::path>{path});
}

// Only root can change a file's owner. The planted file sits in TMPDIR, exactly where the document
// would be saved.
TEST_F(DocumentsTest, AnotherUsersFileInTheTemporaryDirectoryIsRefusedAndKeepsItsContent) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make a file of another user";
    }
    // Planted where a document goes without a Downloads folder, writable by everyone.
    const fs::path planted = temp() / "payslip.pdf";
    std::ofstream(planted) << "planted";
    ASSERT_TRUE(testing::give_to_another_user(planted));

    // The command must answer EACCES, leave the planted content unchanged, and open nothing.
    auto saved = save("payslip.pdf", "salary");
    ASSERT_FALSE(saved.answer.ok());
    EXPECT_EQ(saved.answer.error(), "Failed to create file: Permission denied (os error 13)");
    EXPECT_EQ(content_of(planted), "planted");
    EXPECT_TRUE(saved.opened.empty());
}

// A download folder equal to home counts as no download folder, so the save falls back to TMPDIR
// and writes nothing into home.
TEST_F(DocumentsTest, AUserDirsDownloadFolderThatIsTheHomeFolderMeansThereIsNone) {
    std::ofstream(home() / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME\"\n";
    auto saved = save("r.pdf", "x");
    ASSERT_TRUE(saved.answer.ok()) << saved.answer.error();
    EXPECT_EQ(saved.answer.value(), (temp() / "r.pdf").string());
    EXPECT_FALSE(fs::exists(home() / "r.pdf"));
}

// Each call builds a fresh document system. home/Downloads is the answer whenever the user-dirs
// file gives nothing usable.
TEST_F(DocumentsTest, TheUserDirsFileIsReadOnlyAsARegularFileOfModestSize) {
    const fs::path user_dirs = home() / ".config" / "user-dirs.dirs";
    const std::string entry = "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n";
    const auto candidate = [] { return platform::make_document_system()->downloads_candidate(); };

    // A link to a regular file is followed: dotfile managers make them.
    std::ofstream(root_ / "dotfiles-user-dirs") << entry;
    fs::create_symlink(root_ / "dotfiles-user-dirs", user_dirs);
    EXPECT_EQ(candidate(), home() / "Dl");
    fs::remove(user_dirs);

    // A device is never read (a link to /dev/zero would be read until memory runs out), a file
    // far larger than any user-dirs file is not read whole, a pipe is never waited on.
    fs::create_symlink("/dev/zero", user_dirs);
    EXPECT_EQ(candidate(), home() / "Downloads");
    fs::remove(user_dirs);
    // The 1 MiB comment line pushes the valid entry past the read limit. Getting Downloads back
    // shows the reader stops at a size cap instead of reading to the end.
    std::ofstream(user_dirs) << "#" << std::string(1 << 20, ' ') << "\n" << entry;
    EXPECT_EQ(candidate(), home() / "Downloads");
    fs::remove(user_dirs);
    // The fifo has no other end open. The helper runs the lookup and checks that it returns, with
    // the fallback, instead of blocking on the fifo.
    ASSERT_EQ(::mkfifo(user_dirs.c_str(), 0600), 0);
    EXPECT_TRUE(testing::returns_without_waiting_on(
        user_dirs, [&] { EXPECT_EQ(candidate(), home() / "Downloads"); }, O_WRONLY));
}

// A regular file named Downloads still counts as the folder being present. So there is no fallback
// to TMPDIR, and creating a file under it fails with ENOTDIR.
TEST_F(DocumentsTest, APlainFileNamedDownloadsCountsAsPresentAndCreationFails) {
    std::ofstream(home() / "Downloads") << "not a folder";
    auto saved = save("a.pdf", "x");
    ASSERT_FALSE(saved.answer.ok());
    EXPECT_EQ(saved.answer.error(), "Failed to create file: Not a directory (os error 20)");
    EXPECT_TRUE(saved.opened.empty());
}

// Both names in TMPDIR have a link count of two: one shares .bashrc, the other shares a file that
// also has a name under root_.
TEST_F(DocumentsTest, AHardLinkPlantedInTheSaveFolderIsRefusedBeforeItsFileIsEmptied) {
    // Without a Downloads folder a document goes to the temporary directory, where anyone may
    // link the employee's own file under the document's name (fs.protected_hardlinks = 0 lets
    // them link any file they can see).
    const fs::path own_file = home() / ".bashrc";
    std::ofstream(own_file) << "alias ll='ls -l'";
    fs::create_hard_link(own_file, temp() / "payslip.pdf");
    std::ofstream(temp() / "second.pdf") << "a second name for nothing else";
    fs::create_hard_link(temp() / "second.pdf", root_ / "second name.pdf");

    // Each save must fail with EMLINK before truncating, so both linked files keep their content
    // and nothing is opened.
    for (const char* name : {"payslip.pdf", "second.pdf"}) {
        auto saved = save(name, "salary");
        ASSERT_FALSE(saved.answer.ok()) << name;
        EXPECT_EQ(saved.answer.error(), "Failed to create file: Too many links (os error 31)");
        EXPECT_TRUE(saved.opened.empty());
    }
    EXPECT_EQ(content_of(own_file), "alias ll='ls -l'");
    EXPECT_EQ(content_of(root_ / "second name.pdf"), "a second name for nothing else");

    // Once the other name is gone the file is the document's alone again, and is replaced.
    fs::remove(root_ / "second name.pdf");
    auto saved = save("second.pdf", "salary");
    ASSERT_TRUE(saved.answer.ok()) << saved.answer.error();
    EXPECT_EQ(content_of(temp() / "second.pdf"), "salary");
}

// Two instances write config.json at once: the second one's longer content lands between the
// first one's emptying the file and its write. The file then holds the first one's whole content,
// not followed by the tail of the longer one.
TEST_F(DocumentsTest, AWriteOverALongerRacingOneLeavesOnlyItsOwnContent) {
    // slowed opens the file before the second, 30-byte write lands. Its own 21-byte write must
    // then leave exactly 21 bytes, so the 9-byte tail is cut off.
    const fs::path config = root_ / "config.json";
    auto slowed = platform::open_regular_file_for_writing(config);
    ASSERT_TRUE(slowed.ok()) << slowed.error();
    ASSERT_TRUE(
        platform::write_own_regular_file(config, bytes_of(R"({"employee_id":"e-1234567890"})")));
    ASSERT_TRUE(platform::write_whole_content(slowed->get(), bytes_of(R"({"employee_id":"e-1"})")));
    EXPECT_EQ(content_of(config), R"({"employee_id":"e-1"})");
}

}  // namespace
}  // namespace tavrin
