#pragma once

#include <filesystem>

#include "common/result.hpp"

namespace tavrin::platform {

// Where the web engine writes one download before the file is moved into the save folder: a new
// folder of the user's own inside `directory`, where nobody else can put a link or a file. The
// error is the system's error text.
Result<std::filesystem::path> make_staging_folder(const std::filesystem::path& directory);

// Makes the staged file `from` private to its owner and moves it to `to`, unless anything at all
// is there (a file, a folder, a link, a link to nowhere): nothing is replaced and no link is
// followed. The error is the errno value (EEXIST: the name is taken).
Result<void, int> move_without_replacing(const std::filesystem::path& from,
                                         const std::filesystem::path& to);

// Removes a staging folder with whatever the engine left in it.
void remove_staging_folder(const std::filesystem::path& folder);

}  // namespace tavrin::platform
