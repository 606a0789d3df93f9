#include "shell/download_placement.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/linux/download_files.hpp"

namespace tavrin::shell {
namespace {

namespace fs = std::filesystem;

std::string content_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A save folder and an outside folder, fresh for each test.
class DownloadPlacement : public ::testing::Test {
  protected:
    void SetUp() override {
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
        auto staging = platform::make_staging_folder(folder());
        EXPECT_TRUE(staging.ok());
        staging_ = *staging;
        std::ofstream(staging_ / "download", std::ios::binary) << content;
        return staging_ / "download";
    }

    fs::path root_;
    fs::path staging_;
};

TEST_F(DownloadPlacement, StagingFolderIsPrivateAndInsideTheSaveFolder) {
    auto staging = platform::make_staging_folder(folder());
    ASSERT_TRUE(staging.ok());
    EXPECT_EQ(staging->parent_path(), folder());
    EXPECT_EQ(fs::status(*staging).permissions() & fs::perms::all, fs::perms::owner_all);
    platform::remove_staging_folder(*staging);
    EXPECT_FALSE(fs::exists(*staging));
    EXPECT_FALSE(platform::make_staging_folder(root_ / "missing").ok());
}

TEST_F(DownloadPlacement, AFreeNameIsTakenAsItIsAndTheFileBecomesPrivate) {
    auto placed = move_in_under_a_free_name(staged("fresh"), folder(), "fresh.pdf");
    ASSERT_TRUE(placed.ok()) << placed.error();
    EXPECT_EQ(*placed, folder() / "fresh.pdf");
    EXPECT_EQ(content_of(*placed), "fresh");
    EXPECT_EQ(fs::status(*placed).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DownloadPlacement, NothingThereIsReplacedOrFollowed) {
    std::ofstream(folder() / "plain.pdf") << "existing";
    std::ofstream(outside() / "target.pdf") << "outside";
    fs::create_symlink(outside() / "target.pdf", folder() / "linked.pdf");
    fs::create_symlink(outside() / "nowhere.pdf", folder() / "dangling.pdf");
    fs::create_directory(folder() / "folder.pdf");
    std::ofstream(folder() / "plain (1).pdf") << "existing too";

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain.pdf", "plain (2).pdf"},
        {"linked.pdf", "linked (1).pdf"},
        {"dangling.pdf", "dangling (1).pdf"},
        {"folder.pdf", "folder (1).pdf"},
    };
    for (const auto& [name, expected] : cases) {
        auto placed = move_in_under_a_free_name(staged(name), folder(), name);
        ASSERT_TRUE(placed.ok()) << placed.error();
        EXPECT_EQ(*placed, folder() / expected);
        EXPECT_EQ(content_of(*placed), name);
        platform::remove_staging_folder(staging_);
    }
    EXPECT_EQ(content_of(folder() / "plain.pdf"), "existing");
    EXPECT_EQ(content_of(folder() / "plain (1).pdf"), "existing too");
    EXPECT_EQ(content_of(outside() / "target.pdf"), "outside");
    EXPECT_TRUE(fs::is_symlink(folder() / "linked.pdf"));
    EXPECT_TRUE(fs::is_symlink(folder() / "dangling.pdf"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside() / "nowhere.pdf")));
}

}  // namespace
}  // namespace tavrin::shell
