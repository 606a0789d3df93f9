#pragma once

#include <filesystem>

#include "common/result.hpp"

namespace tavrin::platform {

// Makes the staged file `from` private to its owner and moves it to `to`, unless anything at all
// is there (a file, a folder, a link, a link to nowhere): nothing is replaced and no link is
// followed. The error is the errno value (EEXIST: the name is taken).
Result<void, int> move_without_replacing(const std::filesystem::path& from,
                                         const std::filesystem::path& to);

}  // namespace tavrin::platform
