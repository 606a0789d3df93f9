#pragma once

namespace tavrin {

// Follows whether a top-level window is minimised, telling the user's minimise and restore apart
// from the iconify changes that the program's own hide and show cause. The window system reports
// only "iconified changed"; while the window is withdrawn such reports say nothing about the user,
// and mapping a minimised window back as an iconic taskbar entry is not a new minimise.
class MinimizeTracker {
  public:
    bool minimized() const { return minimized_; }
    bool hidden() const { return hidden_; }

    // The program withdrew the window.
    void hidden_by_program();
    // The program mapped the window again, iconic when minimized().
    void shown_by_program();
    // The window system reported that the window's iconified state is now `iconified`.
    // Returns true when this is the user's minimise or restore.
    bool iconified_changed(bool iconified);

  private:
    bool minimized_ = false;
    bool hidden_ = false;
    bool awaiting_iconic_map_ = false;
};

}  // namespace tavrin
