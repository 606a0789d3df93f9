/*
 * Runs the context builder on a separate pthread with an 8 MiB stack and joins it before
 * returning. The job struct lives on the caller's stack and is shared with the thread. This works
 * because the join waits for the thread to finish before the job goes out of scope. An exception
 * on the thread is written as a failure report there and leaves the context empty, which the
 * caller turns into a one-line error.
 */
#include "shell/context_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "shell/failure_report.hpp"

namespace tavrin::shell {
namespace {

struct ContextJob {
    std::optional<assets::AssetTable> assets;
    ContextBuilder build;
    std::optional<AppContext> context;
};

void* context_thread_main(void* raw) {
    auto& job = *static_cast<ContextJob*>(raw);
    pthread_setname_np(pthread_self(), context_thread_name);
    try {
        // The assets are always set when the job is made, so the dereference holds. They are moved
        // into the builder exactly once.
        job.context = job.build(std::move(*job.assets));
    } catch (const std::exception& error) {
        write_failure_report(error.what());
    } catch (...) {
        write_failure_report("unknown failure");
    }
    return nullptr;
}

// Makes sure the attribute object is destroyed on every return path.
struct ThreadAttributes {
    pthread_attr_t attributes;
    ThreadAttributes() { pthread_attr_init(&attributes); }
    ~ThreadAttributes() { pthread_attr_destroy(&attributes); }
};

}  // namespace

Result<AppContext> build_context_on_thread(assets::AssetTable assets, ContextBuilder build) {
    ContextJob job{std::move(assets), std::move(build), std::nullopt};
    ThreadAttributes attributes;
    int error = pthread_attr_setstacksize(&attributes.attributes, context_thread_stack_size);
    pthread_t thread{};
    if (error == 0) {
        error = pthread_create(&thread, &attributes.attributes, context_thread_main, &job);
    }
    // Either the stack size was refused or the thread could not be created. In both cases no
    // thread exists, so nothing is joined.
    if (error != 0) {
        return fail(std::string("unable to create thread with 8MiB stack: ") +
                    std::strerror(error));
    }
    pthread_join(thread, nullptr);
    // An empty context means the builder threw. Its own message was already reported on the
    // thread.
    if (!job.context) {
        return fail("generated application context failed during creation");
    }
    return std::move(*job.context);
}

}  // namespace tavrin::shell
