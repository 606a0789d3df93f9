/*
 * Builds the WebKit side of a window: a web context whose private scheme serves pages from the
 * embedded asset table, with storage in per-user data and cache directories, and a web view wired
 * to the bridge. Page scripts post string messages on the bridge channel; on_message hands each to
 * the BridgeHandler with whether the view is on the page origin, and returns the handler's string
 * as the result of the page's promise. The policy and permission callbacks refuse new windows,
 * refuse navigations navigation_allowed rejects, and deny every permission request.
 */
#include "shell/gtk/page_view.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <string_view>

#include "assets/resolve_asset.hpp"
#include "config/product.hpp"
#include "shell/bridge_script.hpp"
#include "shell/callback_guard.hpp"
#include "shell/gpu_probe.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/navigation_policy.hpp"

namespace tavrin::shell {
namespace {

// Registered as secure and CORS-enabled in create_web_context; every request for it reaches
// on_scheme_request.
constexpr const char* page_scheme = "tavrin";

// Joins base, the product identifier and "webview" into one path, so data and cache live in
// separate per-product folders; the GLib-allocated string is copied, then freed.
std::string storage_directory(const char* base) {
    const std::string identifier(product::identifier);
    char* path = g_build_filename(base, identifier.c_str(), "webview", nullptr);
    std::string result = path;
    g_free(path);
    return result;
}

// The GBytes free function: deletes the vector that held the served body once the last reference
// to the bytes goes.
void free_bytes(gpointer data) {
    delete static_cast<std::vector<std::uint8_t>*>(data);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    guard_callback([&] {
        const auto& assets = *static_cast<const assets::AssetTable*>(data);
        auto served = assets::resolve_asset(webkit_uri_scheme_request_get_uri(request), assets);
        // An unresolved URI finishes the request with a not-found I/O error instead of a response,
        // so the page sees a failed load.
        if (!served) {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        // The body moves into a heap vector so the GBytes can point at its data without copying
        // it; free_bytes deletes the vector later.
        auto* body = new std::vector<std::uint8_t>(std::move(served->body));
        const auto size = static_cast<gint64>(body->size());
        GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), free_bytes, body);
        GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
        // The memory stream holds its own reference to the bytes, so this one can be dropped now.
        g_bytes_unref(bytes);
        GObjectPtr<WebKitURISchemeResponse> response(
            webkit_uri_scheme_response_new(stream.get(), size));
        webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
        webkit_uri_scheme_response_set_content_type(response.get(), served->mime_type.c_str());
        // Headers from the resolved asset are added on top of the status and content type set
        // above.
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        for (const auto& [name, value] : served->headers) {
            soup_message_headers_append(headers, name.c_str(), value.c_str());
        }
        webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
        webkit_uri_scheme_request_finish_with_response(request, response.get());
    });
}

}  // namespace

// The caller owns the returned context. The asset table is passed to the scheme handler by
// pointer, so context.assets must stay alive as long as the context can serve requests.
WebKitWebContext* create_web_context(const AppContext& context) {
    const auto data_dir = storage_directory(g_get_user_data_dir());
    const auto cache_dir = storage_directory(g_get_user_cache_dir());
    GObjectPtr<WebKitWebsiteDataManager> manager(
        webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                        "base-cache-directory", cache_dir.c_str(), nullptr));
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(manager.get());
    webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(web_context, page_scheme, on_scheme_request,
                                           context.assets.get(), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, page_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, page_scheme);
    return web_context;
}

PageView::PageView(WebKitWebContext* web_context, const AppContext& context, BridgeHandler handler)
    : handler_(std::move(handler)) {
    // The content manager and settings go to the view at construction; these local references drop
    // when the constructor ends.
    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    // The bridge script is injected only when the global script interface is enabled; the message
    // channel below is registered either way.
    if (context.config.global_script_interface) {
        const auto script_text = bridge_user_script(context.bridge_scripts);
        WebKitUserScript* script =
            webkit_user_script_new(script_text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content.get(), script);
        webkit_user_script_unref(script);
    }
    // The reply-capable channel turns postMessage() into a promise of our answer.
    webkit_user_content_manager_register_script_message_handler_with_reply(content.get(),
                                                                           bridge_channel, nullptr);
    // A detailed signal name, e.g. channel "x" gives "script-message-with-reply-received::x", so
    // only messages on the bridge channel reach on_message.
    const std::string signal = std::string("script-message-with-reply-received::") + bridge_channel;
    // `this` is the callback data, so the PageView must outlive the content manager's signals;
    // copying is deleted.
    g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(on_message), this);

    GObjectPtr<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_enable_javascript(settings.get(), TRUE);
    // Scripts cannot open windows on their own; new-window navigations are also refused in
    // on_decide_policy.
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
    // With a GPU, WebKit composites the page's animated, blurred layers there; without one its
    // accelerated path is a software rasteriser, and painting directly is cheaper.
    if (!has_gpu_render_node()) {
        webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }

    // Created through g_object_new so the context, content manager and settings are fixed at
    // construction.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                         "user-content-manager", content.get(), "settings",
                                         settings.get(), nullptr));
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission_request), this);
}

void PageView::load(const std::string& start_page) {
    // For example, start page "index.html" gives page_origin followed by "/index.html".
    const std::string url = std::string(assets::page_origin) + "/" + start_page;
    webkit_web_view_load_uri(view_, url.c_str());
}

gboolean PageView::on_message(WebKitUserContentManager*, JSCValue* value,
                              WebKitScriptMessageReply* reply, gpointer self) {
    return guard_callback([&] {
        auto& page = *static_cast<PageView*>(self);
        // The message is read where the web view put it: a document's message is several
        // times the document's size, so it is not copied again. It is read by its length: a NUL
        // inside it is part of the message, which then does not read as a call.
        std::unique_ptr<GBytes, decltype(&g_bytes_unref)> text(
            jsc_value_is_string(value) ? jsc_value_to_string_as_bytes(value) : nullptr,
            g_bytes_unref);
        std::string_view message;
        if (text) {
            gsize size = 0;
            const auto* data = static_cast<const char*>(g_bytes_get_data(text.get(), &size));
            message = std::string_view(data, size);
        }
        const char* uri = webkit_web_view_get_uri(page.view_);
        // With no URI yet, the handler is told the view is not on the page origin.
        const std::string answer = page.handler_(message, uri && is_on_page_origin(uri));
        // The message bytes are released before the answer is built, so the large message and the
        // answer are not held at the same time.
        text.reset();
        GObjectPtr<JSCValue> result(
            jsc_value_new_string(jsc_value_get_context(value), answer.c_str()));
        webkit_script_message_reply_return_value(reply, result.get());
        // TRUE tells WebKit the message was handled and a reply has been given.
        return gboolean(TRUE);
    });
}

// Only new-window and navigation decisions are judged here; every other decision type falls
// through to WebKit.
gboolean PageView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer) {
    return guard_callback([&] {
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            return gboolean(TRUE);
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(navigation);
            const char* uri =
                webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            // A request without a URI is refused as well as one navigation_allowed rejects.
            if (!uri || !navigation_allowed(uri)) {
                webkit_policy_decision_ignore(decision);
                return gboolean(TRUE);
            }
        }
        return gboolean(FALSE);  // WebKit's default handling
    });
}

// Each request is denied at once, before WebKit could ask the user; TRUE marks it handled.
gboolean PageView::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                         gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

}  // namespace tavrin::shell
