/*
 * Tests the default grant the page receives: which plugin commands it allows, and for which window
 * and origin. It also covers how command names are split, which URLs the opener may open, the glob
 * matcher and the exact error texts returned to the page.
 */
#include "shell/permissions.hpp"

#include <gtest/gtest.h>

namespace tavrin::shell {
namespace {

TEST(PageGrant, AllowsTheDefaultSetsAndRefusesTheRest) {
    const auto grant = page_grant();
    struct Case {
        const char* name;
        bool allowed;
    };
    // Read-only window queries are allowed but changes such as set_title or close are not. Every
    // notification command is refused, and so is an unknown facility.
    const Case cases[] = {
        {"plugin:window|title", true},
        {"plugin:window|is_minimized", true},
        {"plugin:window|inner_size", true},
        {"plugin:window|toggle_maximize", true},
        {"plugin:window|set_title", false},
        {"plugin:window|hide", false},
        {"plugin:window|close", false},
        {"plugin:window|set_size", false},
        {"plugin:app|name", true},
        {"plugin:app|version", true},
        {"plugin:app|identifier", true},
        {"plugin:app|exit", false},
        {"plugin:app|default_window_icon", false},
        {"plugin:app|app_hide", false},
        {"plugin:webview|webview_size", true},
        {"plugin:webview|create_webview", false},
        {"plugin:event|emit", true},
        {"plugin:path|join", true},
        {"plugin:image|from_bytes", true},
        {"plugin:menu|popup", true},
        {"plugin:resources|close", true},
        {"plugin:tray|set_icon", true},
        {"plugin:opener|open_url", true},
        {"plugin:opener|reveal_item_in_dir", true},
        {"plugin:opener|open_path", false},
        {"plugin:notification|notify", false},
        {"plugin:notification|is_permission_granted", false},
        {"plugin:notification|request_permission", false},
        {"plugin:nosuch|thing", false},
        {"plugin:window", false},
        {"plugin:Window|title", false},
    };
    for (const auto& c : cases) {
        // The main window on the local origin is the one setting where the grant applies, so only
        // the command name decides.
        EXPECT_EQ(grant_allows(grant, c.name, "main", true), c.allowed) << c.name;
    }
}

TEST(PageGrant, AppliesOnlyToTheMainWindowOnTheLocalOrigin) {
    const auto grant = page_grant();
    EXPECT_TRUE(grant_allows(grant, "plugin:window|title", "main", true));
    // The same command is refused off the local origin, for a label differing only in case, for
    // another window and for an empty label.
    EXPECT_FALSE(grant_allows(grant, "plugin:window|title", "main", false));
    EXPECT_FALSE(grant_allows(grant, "plugin:window|title", "Main", true));
    EXPECT_FALSE(grant_allows(grant, "plugin:window|title", "settings", true));
    EXPECT_FALSE(grant_allows(grant, "plugin:window|title", "", true));
}

TEST(ShellCommandName, SplitsFacilityAndCommandOnlyForThePrefixedForm) {
    const auto name = parse_shell_command("plugin:window|title");
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->facility, "window");
    EXPECT_EQ(name->command, "title");
    // Only an exact lower-case plugin: prefix at the very start, with a | separator, parses; these
    // names give no result.
    for (const char* own : {"get_supabase_config", "exit_app", "window|title", "Plugin:window|x",
                            " plugin:window|title"}) {
        EXPECT_FALSE(parse_shell_command(own).has_value()) << own;
    }
}

TEST(OpenerScope, AllowsMailTelephoneAndWebAddressesOnly) {
    const auto grant = page_grant();
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"mailto:hr@example.com", true},
        {"tel:+911234567890", true},
        {"https://example.com/path?q=1", true},
        {"http://127.0.0.1:8080/", true},
        {"https://", true},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"httpx://example.com", false},
        {"tavrin://localhost/index.html", false},
        {" https://example.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(opener_scope_allows(grant, c.url), c.allowed) << c.url;
    }
}

TEST(Glob, MatchesTheWholeTextWithStarsAsAnyRun) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // A star matches any run, including an empty one, and two stars act like one. An empty pattern
    // matches only empty text.
    const Case cases[] = {
        {"*", "", true},
        {"*", "anything", true},
        {"a*", "a", true},
        {"a*c", "abbbc", true},
        {"a*c", "abbbd", false},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "acb", false},
        {"abc", "abc", true},
        {"abc", "abcd", false},
        {"*.png", "x.png", true},
        {"*.png", "x.png.exe", false},
        {"**", "x", true},
        {"", "", true},
        {"", "x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(glob_matches(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
    }
}

TEST(ErrorTexts, AreTheBridgeTextsExactly) {
    // The texts must match character for character, and the not-found text repeats the name as
    // given, case included.
    EXPECT_EQ(not_allowed_text("plugin:window|set_title"),
              "Command plugin:window|set_title not allowed by ACL");
    EXPECT_EQ(not_found_text("Exit_App"), "Command Exit_App not found");
}

}  // namespace
}  // namespace tavrin::shell
