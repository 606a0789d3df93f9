#include <map>

#include <gtest/gtest.h>

#include "platform/linux/user_dirs.hpp"

namespace tavrin::platform::linux_desktop {
namespace {

using Path = std::optional<std::filesystem::path>;

TEST(UserDirs, DownloadEntryIsReadAsTheUserDirsToolWritesIt) {
    const Path home = "/home/ann";
    struct Case {
        std::string content;
        Path expected;
    };
    const std::vector<Case> cases = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/ann/Downloads"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"",
         "/home/ann/Téléchargements"},
        {"XDG_DOWNLOAD_DIR=\"/data/dl\"\n", "/data/dl"},
        {"  XDG_DOWNLOAD_DIR = \"/data/dl\"\n", "/data/dl"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/with \\\"quote\\\" and \\\\\"",
         "/home/ann/with \"quote\" and \\"},
        {"XDG_DOWNLOAD_DIR=\"/first\"\nXDG_DOWNLOAD_DIR=\"/second\"\n", "/second"},
        {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", "/home/ann"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "/home/ann"},
        // Empty, relative, unquoted, unterminated or other keys count as no entry.
        {"XDG_DOWNLOAD_DIR=\"\"\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"Downloads\"\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"$HOMEDIR/x\"\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=/data/dl\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"/data/dl\n", std::nullopt},
        {"XDG_DOWNLOAD_DIRS=\"/data/dl\"\n", std::nullopt},
        {"#XDG_DOWNLOAD_DIR=\"/data/dl\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [content, expected] : cases) {
        EXPECT_EQ(user_dirs_entry(content, "XDG_DOWNLOAD_DIR", home), expected) << content;
    }
    EXPECT_EQ(
        user_dirs_entry("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", "XDG_DOWNLOAD_DIR", std::nullopt),
        std::nullopt);
}

TEST(UserDirs, DownloadFolderComesFromUserDirsThenHome) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::map<std::filesystem::path, std::string> files;
        Path expected;
    };
    const std::string entry = "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n";
    const std::vector<Case> cases = {
        {{{"HOME", "/home/ann"}}, {}, "/home/ann/Downloads"},
        {{{"HOME", "/home/ann"}}, {{"/home/ann/.config/user-dirs.dirs", entry}}, "/home/ann/Dl"},
        {{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg"}},
         {{"/cfg/user-dirs.dirs", entry},
          {"/home/ann/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"/no\""}},
         "/home/ann/Dl"},
        // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
        {{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "cfg"}},
         {{"/home/ann/.config/user-dirs.dirs", entry}},
         "/home/ann/Dl"},
        {{{"HOME", "/home/ann"}},
         {{"/home/ann/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"\""}},
         "/home/ann/Downloads"},
        {{{"XDG_CONFIG_HOME", "/cfg"}},
         {{"/cfg/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"/data/dl\""}},
         "/data/dl"},
        {{{"XDG_CONFIG_HOME", "/cfg"}}, {{"/cfg/user-dirs.dirs", entry}}, std::nullopt},
        // The home folder itself is how xdg-user-dirs says that there is no download folder.
        {{{"HOME", "/home/ann"}},
         {{"/home/ann/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME\""}},
         std::nullopt},
        {{{"HOME", "/home/ann/"}},
         {{"/home/ann/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/\""}},
         std::nullopt},
        {{{"HOME", "/home/ann"}},
         {{"/home/ann/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"/home/./ann//\""}},
         std::nullopt},
        {{{"HOME", "/home/ann"}},
         {{"/home/ann/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"/home/ann2\""}},
         "/home/ann2"},
        {{}, {}, std::nullopt},
        {{{"HOME", ""}}, {}, std::nullopt},
        {{{"HOME", "relative/home"}}, {}, std::nullopt},
    };
    for (const auto& [environment, files, expected] : cases) {
        auto getenv = [&](const char* name) -> std::optional<std::string> {
            auto it = environment.find(name);
            return it == environment.end() ? std::nullopt : std::optional(it->second);
        };
        auto read_file = [&](const std::filesystem::path& path) -> std::optional<std::string> {
            auto it = files.find(path);
            return it == files.end() ? std::nullopt : std::optional(it->second);
        };
        std::string described;
        for (const auto& [name, value] : environment) {
            described += name + "=" + value + " ";
        }
        EXPECT_EQ(download_folder(getenv, read_file), expected) << described;
    }
}

}  // namespace
}  // namespace tavrin::platform::linux_desktop
