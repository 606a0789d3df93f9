/*
 * Checks that has_gpu_render_node finds a GPU in a device folder only when a renderD entry is
 * present; a display controller or other entries alone do not count.
 */
#include "shell/gpu_probe.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace tavrin::shell {
namespace {

TEST(GpuProbe, OnlyARenderNodeCountsAsAGpu) {
    const auto base =
        std::filesystem::temp_directory_path() / ("tavrin-gpu-probe-" + std::to_string(::getpid()));
    struct Case {
        std::vector<std::string> entries;
        bool gpu;
    };
    const Case cases[] = {
        {{}, false},
        {{"card0"}, false},  // a display controller alone renders nothing for WebKit
        {{"card0", "by-path"}, false},
        {{"card0", "renderD128"}, true},
        {{"renderD129"}, true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base);
        for (const auto& name : c.entries) {
            // Empty plain files are enough, so the check goes by entry names and not by the kind
            // of file.
            std::ofstream(base / name) << "";
        }
        // Streaming the entry count shows which case failed.
        EXPECT_EQ(has_gpu_render_node(base), c.gpu) << c.entries.size();
    }
    std::filesystem::remove_all(base);
    EXPECT_FALSE(has_gpu_render_node(base));  // no device folder at all
}

}  // namespace
}  // namespace tavrin::shell
