#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace tavrin::testing {

// Makes `path` a file of another user (nobody) that everyone may write: what someone could plant
// in a shared folder for the program to fill. Only root can give a file away; false otherwise.
inline bool give_to_another_user(const std::filesystem::path& path) {
    constexpr uid_t nobody = 65534;
    return ::chown(path.c_str(), nobody, nobody) == 0 && ::chmod(path.c_str(), 0666) == 0;
}

}  // namespace tavrin::testing
