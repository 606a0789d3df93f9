#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/app_context.hpp"

namespace tavrin::shell {

// Answers one bridge message with the reply envelope; `local_origin` tells whether the view
// shows the page's own origin.
using BridgeHandler = std::function<std::string(std::string_view message, bool local_origin)>;

// The process-wide web context: persistent storage under the user's data directory and the
// page origin's scheme, served from the context's embedded assets.
WebKitWebContext* create_web_context(const AppContext& context);

// The web view of one window: the bridge script at document start, the bridge channel, and the
// navigation lock (own origin only, no new windows, every permission request denied).
class PageView {
  public:
    PageView(WebKitWebContext* web_context, const AppContext& context, BridgeHandler handler);
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    GtkWidget* widget() const { return GTK_WIDGET(view_); }
    void load(const std::string& start_page);

  private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                          gpointer self);

    WebKitWebView* view_ = nullptr;  // owned by its window once added
    BridgeHandler handler_;
};

}  // namespace tavrin::shell
