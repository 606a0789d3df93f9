#pragma once

#include <functional>

#include "assets/asset_table.hpp"
#include "common/result.hpp"
#include "shell/app_context.hpp"

namespace tavrin::shell {

inline constexpr std::size_t context_thread_stack_size = 8 * 1024 * 1024;
inline constexpr const char* context_thread_name = "gen-context";

using ContextBuilder = std::function<AppContext(assets::AssetTable)>;

// Runs `build` on a thread of its own with an 8 MiB stack and waits for it. A failure inside
// is reported on that thread; the error is then the main thread's one-line message.
Result<AppContext> build_context_on_thread(assets::AssetTable assets, ContextBuilder build);

}  // namespace tavrin::shell
