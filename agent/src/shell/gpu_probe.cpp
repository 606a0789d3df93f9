/*
 * Answers true at the first entry whose name begins with renderD and that this process may both
 * read and write.
 */
#include "shell/gpu_probe.hpp"

#include <unistd.h>

#include <string>
#include <system_error>

namespace tavrin::shell {

bool has_gpu_render_node(const std::filesystem::path& device_dir) {
    std::error_code error;
    // A missing or unreadable folder sets `error` and yields no entries, so the answer is false.
    for (const auto& entry : std::filesystem::directory_iterator(device_dir, error)) {
        const auto name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 && ::access(entry.path().c_str(), R_OK | W_OK) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace tavrin::shell
