#include <gtest/gtest.h>

#include "shell/tray/minimize_tracker.hpp"

namespace tavrin {
namespace {

TEST(MinimizeTracker, ReportsTheUsersMinimiseAndRestore) {
    MinimizeTracker tracker;
    EXPECT_TRUE(tracker.iconified_changed(true));
    EXPECT_TRUE(tracker.minimized());
    EXPECT_FALSE(tracker.iconified_changed(true));  // a repeated report is no new change
    EXPECT_TRUE(tracker.iconified_changed(false));
    EXPECT_FALSE(tracker.minimized());
}

TEST(MinimizeTracker, IgnoresChangesWhileWithdrawnAndKeepsTheMinimisedState) {
    MinimizeTracker tracker;
    ASSERT_TRUE(tracker.iconified_changed(true));
    tracker.hidden_by_program();
    // Withdrawing an iconic window can make the window system drop its iconic flag.
    EXPECT_FALSE(tracker.iconified_changed(false));
    EXPECT_FALSE(tracker.iconified_changed(true));
    EXPECT_TRUE(tracker.minimized());
    EXPECT_TRUE(tracker.hidden());
}

TEST(MinimizeTracker, TheIconicMappingOfShowIsNotANewMinimise) {
    MinimizeTracker tracker;
    ASSERT_TRUE(tracker.iconified_changed(true));
    tracker.hidden_by_program();
    EXPECT_FALSE(tracker.iconified_changed(false));
    tracker.shown_by_program();
    EXPECT_FALSE(tracker.hidden());
    EXPECT_FALSE(tracker.iconified_changed(true));  // mapped as a taskbar entry
    EXPECT_TRUE(tracker.minimized());
    // The user restores it, then minimises it again: both are theirs.
    EXPECT_TRUE(tracker.iconified_changed(false));
    EXPECT_TRUE(tracker.iconified_changed(true));
}

TEST(MinimizeTracker, RestoreRightAfterAnIconicShowIsReported) {
    // The window system may keep the iconic flag while withdrawn and report nothing on show.
    MinimizeTracker tracker;
    ASSERT_TRUE(tracker.iconified_changed(true));
    tracker.hidden_by_program();
    tracker.shown_by_program();
    EXPECT_TRUE(tracker.iconified_changed(false));
    EXPECT_FALSE(tracker.minimized());
    EXPECT_TRUE(tracker.iconified_changed(true));
}

TEST(MinimizeTracker, ShowAfterACloseExpectsNoIconicMapping) {
    MinimizeTracker tracker;
    tracker.hidden_by_program();
    tracker.shown_by_program();
    EXPECT_FALSE(tracker.minimized());
    EXPECT_TRUE(tracker.iconified_changed(true));  // a minimise straight after Show is the user's
}

TEST(MinimizeTracker, ShowOfAVisibleWindowChangesNothing) {
    MinimizeTracker tracker;
    ASSERT_TRUE(tracker.iconified_changed(true));
    tracker.shown_by_program();  // not hidden: no iconic mapping to expect
    EXPECT_TRUE(tracker.iconified_changed(false));
}

}  // namespace
}  // namespace tavrin
