/*
 * Checks the application context that generate_context builds from an asset table: its single
 * window, package and config data, permissions, bridge scripts and default icon. It also checks
 * build_context_on_thread, which runs the builder callback on a separate thread and turns a
 * failure there into an error result plus a report on stderr. Each test builds from the same empty
 * table, so the results do not depend on any assets.
 */
#include "shell/app_context.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <string>

#include "shell/context_thread.hpp"

namespace tavrin::shell {
namespace {

// An asset table with no assets; its second argument is passed through unchanged.
assets::AssetTable empty_table() {
    return assets::AssetTable({}, "'sha256-x'");
}

TEST(GenerateContext, DescribesTheOneMainWindow) {
    const auto context = generate_context(empty_table());
    ASSERT_EQ(context.config.windows.size(), 1u);
    const auto& window = context.config.windows[0];
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.start_page, "index.html");
    EXPECT_EQ(window.title, "Tavrin Agent");
    EXPECT_EQ(window.width, 660.0);
    EXPECT_EQ(window.height, 560.0);
    EXPECT_FALSE(window.resizable);
    EXPECT_TRUE(window.create_at_start && window.visible && window.focus && window.decorations);
    EXPECT_TRUE(window.closable);
    EXPECT_FALSE(window.private_browsing || window.zoom_hotkeys || window.skip_taskbar);
    // The window config carries no content security policy, even though the table was given a
    // policy text.
    EXPECT_FALSE(context.config.content_security_policy.has_value());
}

TEST(GenerateContext, CarriesPackageDataGrantAndBridgeScripts) {
    const auto context = generate_context(empty_table());
    EXPECT_EQ(context.config.product_name, "Tavrin Agent");
    EXPECT_EQ(context.config.version, "1.0.2");
    EXPECT_EQ(context.config.identifier, "com.moxel.tavrinagent");
    EXPECT_EQ(context.package.name, "Tavrin Agent");
    // The version text 1.0.2 parses to major 1, minor 0, patch 2, with empty pre-release and build
    // parts.
    EXPECT_EQ(context.package.version, (SemVer{1, 0, 2, "", ""}));
    EXPECT_EQ(context.package.authors, "you");
    EXPECT_TRUE(context.config.global_script_interface);
    EXPECT_EQ(context.config.frontend_dir, "../src");
    const std::vector<std::string> icons{"icons/32x32.png", "icons/128x128.png",
                                         "icons/128x128@2x.png", "icons/icon.icns",
                                         "icons/icon.ico"};
    EXPECT_EQ(context.config.packaging_icons, icons);
    EXPECT_EQ(context.permissions.windows, std::vector<std::string>{"main"});

    ASSERT_EQ(context.bridge_scripts.size(), 3u);
    EXPECT_NE(context.bridge_scripts[0].find("bridge.core"), std::string::npos);
    EXPECT_NE(context.bridge_scripts[1].find("bridge.notification"), std::string::npos);
    EXPECT_NE(context.bridge_scripts[2].find("bridge.opener"), std::string::npos);

    // With the default arguments the icon is 32 × 32.
    ASSERT_TRUE(context.default_window_icon.has_value());
    EXPECT_EQ(context.default_window_icon->width, 32);
    EXPECT_EQ(context.default_window_icon->height, 32);
    ASSERT_TRUE(context.assets != nullptr);
}

TEST(GenerateContext, FailsOnAVersionThatIsNotSemantic) {
    // "1.0" has only two parts, so generate_context throws instead of returning a context.
    EXPECT_THROW(generate_context(empty_table(), "1.0", 32), std::runtime_error);
}

TEST(ContextThread, BuildsOnANamedThreadWithAnEightMegabyteStack) {
    std::size_t stack_size = 0;
    std::string name;
    const auto caller = pthread_self();
    bool other_thread = false;
    // The callback runs on the new thread, so the stack size, name and thread identity read inside
    // it describe that thread. The lambda writes them into locals captured by reference, which the
    // test reads after the call returns.
    auto context = build_context_on_thread(empty_table(), [&](assets::AssetTable table) {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack_size);
        pthread_attr_destroy(&attributes);
        // The zeroed 32-byte buffer keeps the name null-terminated.
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        other_thread = !pthread_equal(caller, pthread_self());
        return generate_context(std::move(table));
    });
    ASSERT_TRUE(context.ok());
    EXPECT_EQ(context->config.windows.at(0).label, "main");
    // 8 MiB is 8 × 1024 × 1024 bytes.
    EXPECT_EQ(stack_size, 8u * 1024 * 1024);
    EXPECT_EQ(name, "gen-context");
    EXPECT_TRUE(other_thread);
}

TEST(ContextThread, AFailureIsReportedOnThatThreadThenAsTheContextFailure) {
    ::testing::internal::CaptureStderr();
    auto context = build_context_on_thread(empty_table(), [](assets::AssetTable table) {
        return generate_context(std::move(table), "not-a-version", 32);
    });
    const std::string report = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(context.ok());
    // The result's error text is fixed and does not contain the underlying message, which appears
    // only in the stderr report.
    EXPECT_EQ(context.error(), "generated application context failed during creation");
    EXPECT_NE(report.find("thread 'gen-context' failed at agent/src/shell/"), std::string::npos)
        << report;
    EXPECT_NE(report.find("invalid version text \"not-a-version\""), std::string::npos) << report;
}

}  // namespace
}  // namespace tavrin::shell
