/*
 * Adds or removes a user style sheet that sets --window-motion to paused, following the window's
 * is-active property. MotionRule takes its own reference to the view's content manager and owns
 * the sheet. The window owns the rule through its object data, so the rule is deleted with the
 * window. The notify handler switches the rule on each focus change.
 */
#include "shell/gtk/background_motion.hpp"

#include "shell/callback_guard.hpp"
#include "shell/gtk/gobject_ptr.hpp"

namespace tavrin::shell {
namespace {

// A user style sheet: it survives reloads and needs no script in the page.
constexpr const char* paused_motion = ":root { --window-motion: paused; }";

class MotionRule {
  public:
    explicit MotionRule(WebKitWebView* view)
        : content_(webkit_web_view_get_user_content_manager(view)),
          sheet_(webkit_user_style_sheet_new(paused_motion, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr)) {
        // The getter's pointer is borrowed from the view, so the rule takes its own reference to
        // keep the manager alive.
        g_object_ref(content_.get());
    }
    MotionRule(const MotionRule&) = delete;
    MotionRule& operator=(const MotionRule&) = delete;
    ~MotionRule() { webkit_user_style_sheet_unref(sheet_); }

    void set_paused(bool paused) {
        // Skipping an unchanged state keeps the sheet from being added twice or removed when it is
        // not there.
        if (paused == paused_) {
            return;
        }
        paused_ = paused;
        if (paused) {
            webkit_user_content_manager_add_style_sheet(content_.get(), sheet_);
        } else {
            webkit_user_content_manager_remove_style_sheet(content_.get(), sheet_);
        }
    }

  private:
    GObjectPtr<WebKitUserContentManager> content_;
    WebKitUserStyleSheet* sheet_;
    bool paused_ = false;
};

void delete_rule(gpointer rule) {
    delete static_cast<MotionRule*>(rule);
}

void on_active_changed(GtkWindow* window, GParamSpec*, gpointer rule) {
    guard_callback(
        [&] { static_cast<MotionRule*>(rule)->set_paused(!gtk_window_is_active(window)); });
}

}  // namespace

void pause_motion_while_inactive(GtkWindow* window, WebKitWebView* view) {
    // Until the window manager first reports the focus the motion runs: without one, a window
    // never counts as active.
    auto* rule = new MotionRule(view);
    g_object_set_data_full(G_OBJECT(window), "tavrin-motion-rule", rule, delete_rule);
    g_signal_connect(window, "notify::is-active", G_CALLBACK(on_active_changed), rule);
}

}  // namespace tavrin::shell
