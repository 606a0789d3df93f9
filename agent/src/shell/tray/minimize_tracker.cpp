/*
 * Program hides and shows set hidden_. A show of a window still minimised sets the tracker to
 * expect one iconic report, so iconified_changed returns true only for the user's own transitions.
 */
#include "shell/tray/minimize_tracker.hpp"

namespace tavrin {

void MinimizeTracker::hidden_by_program() {
    hidden_ = true;
    awaiting_iconic_map_ = false;
}

void MinimizeTracker::shown_by_program() {
    if (!hidden_) {
        return;
    }
    hidden_ = false;
    // Only a window still minimised is mapped back iconic, so only then is one iconified report
    // expected and swallowed.
    awaiting_iconic_map_ = minimized_;
}

bool MinimizeTracker::iconified_changed(bool iconified) {
    if (hidden_) {
        return false;
    }
    if (awaiting_iconic_map_) {
        awaiting_iconic_map_ = false;
        if (iconified) {
            return false;  // the iconic mapping that show asked for
        }
    }
    if (iconified == minimized_) {
        return false;
    }
    minimized_ = iconified;
    return true;
}

}  // namespace tavrin
