/*
 * Table-driven check of get_main_window: it returns the window only when a view labelled exactly
 * main sits in a window labelled main and no view of another label shares that window; every other
 * case, including an empty list and a null window, gives nullptr.
 */
#include <gtest/gtest.h>

#include "fakes.hpp"
#include "shell/tray/main_window_lookup.hpp"

namespace tavrin {
namespace {

TEST(MainWindowLookup, FindsTheWindowOfTheMainViewWhenItHoldsOnlyViewsOfItsOwnLabel) {
    testing::FakeWindow main_window;
    testing::FakeWindow other_window;
    struct Case {
        const char* name;
        std::vector<WebViewEntry> views;
        WindowControl* expected;
    };
    // Each WebViewEntry gives the view's label, then its window's label, then the window pointer,
    // as the case names show.
    const std::vector<Case> cases = {
        {"no web views", {}, nullptr},
        {"the one view main in window main", {{"main", "main", &main_window}}, &main_window},
        {"other windows beside it do not matter",
         {{"settings", "settings", &other_window}, {"main", "main", &main_window}},
         &main_window},
        {"no view labelled main", {{"Main", "Main", &main_window}}, nullptr},
        {"a second view of another label in the same window",
         {{"main", "main", &main_window}, {"extra", "main", &main_window}},
         nullptr},
        {"view main inside a window of another label", {{"main", "host", &main_window}}, nullptr},
        {"view main without a window", {{"main", "main", nullptr}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(get_main_window(c.views), c.expected);
    }
}

}  // namespace
}  // namespace tavrin
