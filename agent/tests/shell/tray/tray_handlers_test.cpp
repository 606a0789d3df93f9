/*
 * Drives the tray and window event handlers through FakeApp and FakeWindow and checks the exact
 * sequence of window calls and exit requests each event causes. The menu reacts only to the exact
 * ids show (show, then focus) and quit (exit code 0); the tray icon brings the window back only on
 * a single left-button release; a close request hides the window and is always refused; and a
 * resize hides the window only when it answers that it is minimised.
 */
#include <gtest/gtest.h>

#include "fakes.hpp"
#include "shell/tray/tray_events.hpp"

namespace tavrin {
namespace {

using testing::FakeApp;
using testing::FakeWindow;
using Calls = std::vector<std::string>;

struct MenuCase {
    std::string id;
    Calls window_calls;
    std::vector<int> exit_codes;
};

TEST(TrayMenu, ActsOnExactItemIdsOnly) {
    // The six-byte id built with an explicit length keeps the NUL and the x after show, checking
    // that matching compares the whole id and not a C-string prefix.
    const std::vector<MenuCase> cases = {
        {"show", {"show", "focus"}, {}},
        {"quit", {}, {0}},
        {"Show", {}, {}},
        {"QUIT", {}, {}},
        {"show ", {}, {}},
        {std::string("show\0x", 6), {}, {}},
        {"", {}, {}},
        {"hide", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("id=" + c.id);
        FakeWindow window;
        FakeApp app;
        // Fresh fakes for each case, so calls from one id never carry into the next.
        app.window = &window;
        on_tray_menu_event(app, MenuEvent{c.id});
        EXPECT_EQ(window.calls, c.window_calls);
        EXPECT_EQ(app.exit_codes, c.exit_codes);
    }
}

TEST(TrayMenu, QuitDoesNotTouchTheWindow) {
    FakeWindow window;
    FakeApp app;
    app.window = &window;
    on_tray_menu_event(app, MenuEvent{"quit"});
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(app.exit_codes, std::vector<int>{0});
}

TEST(TrayMenu, ShowWithoutMainWindowDoesNothing) {
    FakeApp app;  // no window "main"
    on_tray_menu_event(app, MenuEvent{"show"});
    // With no main window neither handler may ask to exit; there is no window whose calls could be
    // checked.
    on_tray_icon_event(
        app, TrayIconEvent{TrayIconEvent::Kind::Click, MouseButton::Left, ButtonState::Up});
    EXPECT_TRUE(app.exit_codes.empty());
}

TEST(TrayMenu, FailedShowIsStillFollowedByFocus) {
    FakeWindow window;
    window.show_result = false;
    // Both results false shows that neither return value stops the sequence.
    window.focus_result = false;
    FakeApp app;
    app.window = &window;
    on_tray_menu_event(app, MenuEvent{"show"});
    EXPECT_EQ(window.calls, (Calls{"show", "focus"}));
}

TEST(TrayMenu, BringingBackNeverAsksForARestore) {
    // A minimised window stays minimised: the handler only shows and focuses, whatever the state.
    FakeWindow window;
    window.minimized = true;
    FakeApp app;
    app.window = &window;
    on_tray_menu_event(app, MenuEvent{"show"});
    EXPECT_EQ(window.calls, (Calls{"show", "focus"}));
}

TEST(TrayIcon, OnlyALeftButtonReleaseBringsTheWindowBack) {
    using Kind = TrayIconEvent::Kind;
    struct Case {
        TrayIconEvent event;
        bool brings_back;
    };
    // Only the first case, a Click with Left and Up, expects show and focus; presses, other
    // buttons, double clicks and the Enter, Move and Leave events do nothing.
    const std::vector<Case> cases = {
        {{Kind::Click, MouseButton::Left, ButtonState::Up}, true},
        {{Kind::Click, MouseButton::Left, ButtonState::Down}, false},
        {{Kind::Click, MouseButton::Right, ButtonState::Up}, false},
        {{Kind::Click, MouseButton::Right, ButtonState::Down}, false},
        {{Kind::Click, MouseButton::Middle, ButtonState::Up}, false},
        {{Kind::Click, MouseButton::Middle, ButtonState::Down}, false},
        {{Kind::DoubleClick, MouseButton::Left, ButtonState::Up}, false},
        {{Kind::DoubleClick, MouseButton::Right, ButtonState::Up}, false},
        {{Kind::DoubleClick, MouseButton::Middle, ButtonState::Up}, false},
        {{Kind::Enter, MouseButton::Left, ButtonState::Up}, false},
        {{Kind::Move, MouseButton::Left, ButtonState::Up}, false},
        {{Kind::Leave, MouseButton::Left, ButtonState::Up}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        FakeWindow window;
        FakeApp app;
        app.window = &window;
        on_tray_icon_event(app, cases[i].event);
        EXPECT_EQ(window.calls, (cases[i].brings_back ? Calls{"show", "focus"} : Calls{}));
        EXPECT_TRUE(app.exit_codes.empty());
    }
}

TEST(WindowEvents, CloseRequestHidesAndIsRefusedEvenWhenHidingFails) {
    for (bool hide_works : {true, false}) {
        SCOPED_TRACE(hide_works ? "hide works" : "hide fails");
        FakeWindow window;
        window.hide_result = hide_works;
        // close_prevented reports whether the handler refused the close; it is set whether or not
        // hide succeeded.
        WindowEvent event(WindowEvent::Kind::CloseRequested);
        on_window_event(window, event);
        EXPECT_EQ(window.calls, Calls{"hide"});
        EXPECT_TRUE(event.close_prevented());
    }
}

TEST(WindowEvents, ResizeHidesOnlyAMinimisedWindow) {
    struct Case {
        std::optional<bool> minimized;
        Calls calls;
    };
    // is_minimized is always asked first, and hide follows only for a definite true.
    const std::vector<Case> cases = {
        {true, {"is_minimized", "hide"}},
        {false, {"is_minimized"}},
        {std::nullopt, {"is_minimized"}},  // the question failed: counts as not minimised
    };
    for (const auto& c : cases) {
        FakeWindow window;
        window.minimized = c.minimized;
        WindowEvent event(WindowEvent::Kind::Resized);
        on_window_event(window, event);
        EXPECT_EQ(window.calls, c.calls);
        EXPECT_FALSE(event.close_prevented());
    }
}

TEST(WindowEvents, OtherEventsAreIgnored) {
    using Kind = WindowEvent::Kind;
    for (Kind kind : {Kind::Moved, Kind::Destroyed, Kind::Focused, Kind::ScaleFactorChanged,
                      Kind::DragDrop, Kind::ThemeChanged}) {
        FakeWindow window;
        // Marked minimised so that any handler reading the state would show up in calls; an empty
        // list proves these kinds are not even inspected.
        window.minimized = true;
        WindowEvent event(kind);
        on_window_event(window, event);
        EXPECT_TRUE(window.calls.empty());
        EXPECT_FALSE(event.close_prevented());
    }
}

}  // namespace
}  // namespace tavrin
