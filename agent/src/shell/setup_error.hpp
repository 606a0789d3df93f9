#pragma once

#include <source_location>
#include <string>
#include <utility>

namespace tavrin::shell {

// Why a setup hook failed; either way the program ends with exit code 101. An error is reported
// as the setup hook's; a fatal failure (something the program cannot run without) is reported as
// it is, with the place where it arose.
struct SetupError {
    // An error, from its text (Result<void, SetupError> also needs an empty one).
    SetupError(std::string error_text = {}) : text(std::move(error_text)) {}

    static SetupError fatal_failure(std::string text,
                                    std::source_location where = std::source_location::current()) {
        SetupError error(std::move(text));
        error.fatal = true;
        error.where = where;
        return error;
    }

    std::string text;
    bool fatal = false;
    std::source_location where;
};

}  // namespace tavrin::shell
