#pragma once

#include "shell/shell_commands.hpp"

namespace tavrin::shell {

// Opens with GIO's default handlers: no command line, no shell.
class GioOpener final : public Opener {
  public:
    Result<void> open_url(const std::string& url) override;
    // Asks the file manager (org.freedesktop.FileManager1) to show the file; without one, the
    // containing folder is opened instead.
    Result<void> reveal_in_folder(const std::string& path) override;
};

}  // namespace tavrin::shell
