/*
 * Tests how a finished download is moved from a private staging folder into the save folder under
 * a name that clashes with nothing already there, and how staging folders are made, closed and
 * swept. Each test gets a fresh root holding a Downloads folder and an outside folder. The
 * fixture's staged helper makes a new staging folder through platform::PrivateFolder and writes
 * the content into it. place then hands that file to move_in_under_a_free_name with a 255-byte
 * name limit. DownloadPlaces builds on the fixture and points HOME and TMPDIR into the root, so
 * the start-up sweep and the choice of download folder can be checked.
 */
#include "shell/download_placement.hpp"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "platform/linux/private_folder.hpp"
#include "shell/staging_folders.hpp"
#include "support/every_case_required.hpp"

namespace tavrin::shell {
namespace {

namespace fs = std::filesystem;

// Byte limit passed to every placement; the shortening tests below work out their expected names
// from this 255.
constexpr std::size_t name_limit = 255;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string content_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A save folder and an outside folder, fresh for each test.
class DownloadPlacement : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep concurrent runs and tests apart, and remove_all clears
        // anything a crashed earlier run left at the same path before the folders are made.
        root_ = fs::temp_directory_path() /
                ("tavrin-download-placement-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(folder());
        fs::create_directories(outside());
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path folder() const { return root_ / "Downloads"; }
    fs::path outside() const { return root_ / "outside"; }

    // A finished download in a staging folder of the save folder, as the engine leaves it.
    fs::path staged(const std::string& content) {
        // Destroying the previous staging folder first removes it, so each placement starts with
        // only one staging folder alive.
        staging_.reset();
        auto staging = platform::PrivateFolder::make(folder());
        EXPECT_TRUE(staging.ok());
        // Kept in the fixture so the staging folder, and the file in it, still exist while
        // move_in_under_a_free_name runs; it goes at the next staged call or with the fixture.
        staging_.emplace(std::move(staging).value());
        std::ofstream(staging_->path() / "download", std::ios::binary) << content;
        return staging_->path() / "download";
    }

    Result<fs::path> place(const std::string& name, const std::string& content) {
        // Each call stages afresh, so repeated calls in one test each move a new file.
        return move_in_under_a_free_name(staged(content), folder(), name, name_limit);
    }

    // The names of the staging folders in the save folder.
    std::vector<std::string> staging_folders() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder())) {
            const auto name = entry.path().filename().string();
            // Entries of any kind with this prefix are listed, plain files and links included,
            // which lets the sweep test see everything it kept.
            if (name.starts_with(".tavrin-download-")) {
                names.push_back(name);
            }
        }
        // Sorted so the result compares equal to an expected list whatever order the directory
        // gives.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root_;
    std::optional<platform::PrivateFolder> staging_;
};

TEST_F(DownloadPlacement, StagingFolderIsPrivateInsideTheSaveFolderAndGoesWithItsOwner) {
    fs::path path;
    {
        auto staging = platform::PrivateFolder::make(folder());
        ASSERT_TRUE(staging.ok());
        path = staging->path();
        EXPECT_EQ(path.parent_path(), folder());
        // Masking with perms::all drops any special bits, so the check is that only the owner may
        // read, write or enter: 0700.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
        std::ofstream(path / "download") << "partial";
    }
    // Leaving the scope destroys the PrivateFolder, which removes the folder even with a file
    // still in it.
    EXPECT_FALSE(fs::exists(path));
    // Making a staging folder inside a folder that does not exist fails rather than creating the
    // parent.
    EXPECT_FALSE(platform::PrivateFolder::make(root_ / "missing").ok());
}

TEST_F(DownloadPlacement, AFreeNameIsTakenAsItIsAndTheFileBecomesPrivate) {
    auto placed = place("fresh.pdf", "fresh");
    ASSERT_TRUE(placed.ok()) << placed.error();
    // No clash, so the name is kept with no number added.
    EXPECT_EQ(*placed, folder() / "fresh.pdf");
    EXPECT_EQ(content_of(*placed), "fresh");
    // The placed file ends with owner read and write only, whatever mode the stream created it
    // with.
    EXPECT_EQ(fs::status(*placed).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DownloadPlacement, NothingThereIsReplacedOrFollowed) {
    std::ofstream(folder() / "plain.pdf") << "existing";
    std::ofstream(outside() / "target.pdf") << "outside";
    fs::create_symlink(outside() / "target.pdf", folder() / "linked.pdf");
    fs::create_symlink(outside() / "nowhere.pdf", folder() / "dangling.pdf");
    fs::create_directory(folder() / "folder.pdf");
    // With the (1) name also taken, plain.pdf has to go on to (2), which shows the search keeps
    // counting past taken numbered names.
    std::ofstream(folder() / "plain (1).pdf") << "existing too";

    // Each kind of entry counts as taken: a file, a link to a file, a link to nothing and a
    // folder. Each name therefore gets the first free number.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain.pdf", "plain (2).pdf"},
        {"linked.pdf", "linked (1).pdf"},
        {"dangling.pdf", "dangling (1).pdf"},
        {"folder.pdf", "folder (1).pdf"},
    };
    for (const auto& [name, expected] : cases) {
        // The content is the name itself, so each placed file can be told apart.
        auto placed = place(name, name);
        ASSERT_TRUE(placed.ok()) << placed.error();
        EXPECT_EQ(*placed, folder() / expected);
        EXPECT_EQ(content_of(*placed), name);
    }
    EXPECT_EQ(content_of(folder() / "plain.pdf"), "existing");
    EXPECT_EQ(content_of(folder() / "plain (1).pdf"), "existing too");
    EXPECT_EQ(content_of(outside() / "target.pdf"), "outside");
    EXPECT_TRUE(fs::is_symlink(folder() / "linked.pdf"));
    EXPECT_TRUE(fs::is_symlink(folder() / "dangling.pdf"));
    // The dangling link's target was never created, so nothing was written through the link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside() / "nowhere.pdf")));
}

TEST_F(DownloadPlacement, ALongNameAndItsNumberedNamesAreShortenedToFit) {
    // 268 bytes of UTF-8 (a 92-character Hindi name), and a name that fits until numbered.
    std::string hindi;
    // Each character is three bytes of UTF-8: 88 times 3, plus the 4 bytes of .pdf, gives 268
    // bytes, 13 over the limit.
    for (int i = 0; i < 88; ++i) {
        hindi += "\u0935";
    }
    // 251 plus 4 is exactly 255 bytes, which fits as it is but not once a number is added.
    const std::string fits = std::string(251, 'a') + ".pdf";
    std::ofstream(folder() / fits) << "existing";

    auto placed = place(hindi + ".pdf", "hindi");
    ASSERT_TRUE(placed.ok()) << placed.error();
    // The stem may keep 251 bytes, but 251 is not a multiple of 3, so the cut falls back to 249
    // bytes, 83 whole characters, and the extension is kept.
    EXPECT_EQ(placed->filename().string(), hindi.substr(0, 249) + ".pdf");
    EXPECT_EQ(content_of(*placed), "hindi");

    placed = place(fits, "numbered");
    ASSERT_TRUE(placed.ok()) << placed.error();
    // The 4 bytes of the added " (1)" come out of the stem: 247 + 4 + 4 = 255.
    EXPECT_EQ(placed->filename().string(), std::string(247, 'a') + " (1).pdf");
    EXPECT_EQ(content_of(*placed), "numbered");
    // The existing file under the full name is untouched.
    EXPECT_EQ(content_of(folder() / fits), "existing");
}

TEST_F(DownloadPlacement, WhenEveryNumberedNameIsTakenTheDownloadFails) {
    std::ofstream(folder() / "taken.pdf") << "existing";
    // Takes numbers 1 to 999, so together with the unnumbered name every candidate is occupied.
    for (int n = 1; n < 1000; ++n) {
        std::ofstream(folder() / ("taken (" + std::to_string(n) + ").pdf")) << "existing";
    }
    auto placed = place("taken.pdf", "lost?");
    ASSERT_FALSE(placed.ok());
    // The failure carries the operating system's text for an existing file rather than a message
    // of its own.
    EXPECT_EQ(placed.error(), "File exists (os error 17)");
}

TEST_F(DownloadPlacement, LiveStagingFoldersAreRemovedTogetherAtExit) {
    // StagingFolders tracks the folders it opened so they can be closed one by one or all at once.
    StagingFolders live;
    auto first = live.open(folder());
    auto second = live.open(folder());
    ASSERT_TRUE(first.ok() && second.ok());
    std::ofstream(*first / "download") << "partial";
    // Two opens in the same save folder give two distinct staging folders.
    EXPECT_EQ(staging_folders().size(), 2U);
    live.close(*first);
    // Closing removes the folder even with a partial file in it and leaves the other open one
    // alone.
    EXPECT_FALSE(fs::exists(*first));
    EXPECT_TRUE(fs::exists(*second));
    live.close(*first);  // a second close does nothing
    // close_all removes whatever is still open, here the second folder.
    live.close_all();
    EXPECT_EQ(staging_folders(), std::vector<std::string>{});
}

TEST_F(DownloadPlacement, TheSweepRemovesOnlyOurOwnStaleStagingFolders) {
    // Left by an ended run: a folder with a partial file, and an empty one.
    fs::create_directory(folder() / ".tavrin-download-stale1");
    std::ofstream(folder() / ".tavrin-download-stale1" / "download") << "partial";
    fs::create_directory(folder() / ".tavrin-download-stale2");
    // Held by a running instance (its own lock, as another process would hold it).
    auto live = platform::PrivateFolder::make(folder());
    ASSERT_TRUE(live.ok());
    // Not ours: a link to a folder elsewhere, a plain file, other names.
    fs::create_directory(outside() / "kept");
    std::ofstream(outside() / "kept" / "file") << "outside";
    // A link with the staging prefix must be kept and not followed, so the folder it points to
    // keeps its file.
    fs::create_directory_symlink(outside() / "kept", folder() / ".tavrin-download-link");
    std::ofstream(folder() / ".tavrin-download-file") << "a file";
    // A name without the leading dot, or with a different prefix, is not a staging folder.
    fs::create_directory(folder() / "tavrin-download-x");
    fs::create_directory(folder() / ".tavrin-other");
    std::vector<std::string> expected = {".tavrin-download-file", ".tavrin-download-link",
                                         live->path().filename().string()};
    // Another user's, when a file of another owner can be made.
    if (::geteuid() == 0) {
        fs::create_directory(folder() / ".tavrin-download-theirs");
        // Hands the folder to a different user and group id, so the sweep meets a staging folder
        // it does not own.
        ASSERT_EQ(::chown((folder() / ".tavrin-download-theirs").c_str(), 65534, 65534), 0);
        expected.push_back(".tavrin-download-theirs");
    } else if (tavrin::testing::every_case_required()) {
        ADD_FAILURE() << "the part with another user's folder needs root";
    }
    std::sort(expected.begin(), expected.end());

    platform::sweep_stale_private_folders(folder());

    // Only the two stale folders are gone; the live one, the link, the plain file and any folder
    // of another owner remain.
    EXPECT_EQ(staging_folders(), expected);
    EXPECT_EQ(content_of(outside() / "kept" / "file"), "outside");
    EXPECT_TRUE(fs::exists(folder() / "tavrin-download-x"));
    EXPECT_TRUE(fs::exists(folder() / ".tavrin-other"));
    platform::sweep_stale_private_folders(root_ / "missing");  // nothing to do, no failure
}

TEST_F(DownloadPlacement, AShortenedNameThatTheRulesRefuseIsNumberedInstead) {
    // 256 bytes: cut to 255 it would be "COM1.xxx…", a device name on Windows.
    const std::string name = "COM1\u00e9." + std::string(249, 'x');
    auto placed = place(name, "kept");
    ASSERT_TRUE(placed.ok()) << placed.error();
    // The bare stem is refused, so a number is added and the stem is cut to the 1 byte that leaves
    // room: 1 + 4 + 1 + 249 = 255.
    EXPECT_EQ(placed->filename().string(), "C (1)." + std::string(249, 'x'));
    EXPECT_EQ(content_of(*placed), "kept");
}

// HOME and TMPDIR pointed into the test's folder, and no user-dirs file, for the test's length.
class DownloadPlaces : public DownloadPlacement {
  protected:
    void SetUp() override {
        // Runs first so root_ is set before the environment is pointed into it.
        DownloadPlacement::SetUp();
        fs::create_directories(temporary());
        for (const char* name : {"HOME", "TMPDIR", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is saved as nullopt, so tear-down can unset it again instead of
            // setting an empty value.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("HOME", root_.c_str(), 1);  // its Downloads folder is folder()
        ::setenv("TMPDIR", temporary().c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            // Restores each variable to its saved state before the base tear-down deletes the
            // folders they pointed to.
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
        DownloadPlacement::TearDown();
    }

    fs::path temporary() const { return root_ / "tmp"; }

    // Each variable name with its value before the test, or nullopt when it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DownloadPlaces, TheSweepAtStartLooksInTheDownloadsFolderAndTheTemporaryDirectory) {
    // Both places are listed, the Downloads folder first.
    EXPECT_EQ(download_places(), (std::vector<fs::path>{folder(), temporary()}));
    EXPECT_EQ(download_folder().directory, folder());
    // Left by a run before the Downloads folder was made, and by one after.
    fs::create_directory(temporary() / ".tavrin-download-earlier");
    std::ofstream(temporary() / ".tavrin-download-earlier" / "download") << "partial";
    fs::create_directory(folder() / ".tavrin-download-later");
    std::ofstream(temporary() / "someone else's.pdf") << "kept";

    // Sweeps every place in download_places, removing stale staging folders in both while other
    // files stay.
    sweep_stale_downloads();

    EXPECT_FALSE(fs::exists(temporary() / ".tavrin-download-earlier"));
    EXPECT_FALSE(fs::exists(folder() / ".tavrin-download-later"));
    EXPECT_EQ(content_of(temporary() / "someone else's.pdf"), "kept");

    // With the Downloads folder gone downloads go to the temporary directory; both are swept.
    fs::remove_all(folder());
    EXPECT_EQ(download_places(), (std::vector<fs::path>{folder(), temporary()}));
    // download_folder falls back to the temporary directory. download_places still lists both, so
    // a later sweep still looks at the Downloads path.
    EXPECT_EQ(download_folder().directory, temporary());
}

}  // namespace
}  // namespace tavrin::shell
