/*
 * Replaces WebKit's own script dialogs with GTK message dialogs modal to the window.
 * on_script_dialog builds the dialog, refs the request and stores it in a heap OpenDialog shared
 * by two handlers: on_response writes the answer into the request and destroys the dialog, and
 * on_destroy closes the request, drops the reference and frees the OpenDialog. Because destroy
 * follows a button, Escape and the parent window's end alike, the waiting page is released on each
 * path.
 */
#include "shell/gtk/script_dialogs.hpp"

#include "shell/callback_guard.hpp"

namespace tavrin::shell {
namespace {

// One open dialog and the page's request behind it. The request is answered when the dialog goes,
// however it goes (a button, Escape, or the window's end).
struct OpenDialog {
    WebKitScriptDialog* request;
    GtkEntry* entry;  // a prompt's text field, else null
};

void on_response(GtkDialog* dialog, int response, gpointer data) {
    guard_callback([&] {
        const auto& open = *static_cast<OpenDialog*>(data);
        // Any response other than OK, such as Cancel, Escape or a deleted dialog, counts as
        // refused.
        const bool accepted = response == GTK_RESPONSE_OK;
        switch (webkit_script_dialog_get_dialog_type(open.request)) {
            case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
                webkit_script_dialog_confirm_set_confirmed(open.request, accepted);
                break;
            case WEBKIT_SCRIPT_DIALOG_PROMPT:
                // Not answered, a prompt gives the page null.
                if (accepted) {
                    webkit_script_dialog_prompt_set_text(open.request,
                                                         gtk_entry_get_text(open.entry));
                }
                break;
            case WEBKIT_SCRIPT_DIALOG_ALERT:
                break;
        }
        // Destroying the dialog runs on_destroy, which closes the request with whatever answer was
        // set above.
        gtk_widget_destroy(GTK_WIDGET(dialog));
    });
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* open = static_cast<OpenDialog*>(data);
    // Closing returns control to the waiting page script; the unref balances the ref taken when
    // the dialog opened.
    webkit_script_dialog_close(open->request);
    webkit_script_dialog_unref(open->request);
    delete open;
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* request, gpointer data) {
    return guard_callback([&] {
        auto* window = static_cast<GtkWindow*>(data);
        const auto type = webkit_script_dialog_get_dialog_type(request);
        // DESTROY_WITH_PARENT means the window's end also destroys the dialog, which still answers
        // the page through on_destroy.
        GtkWidget* dialog = gtk_message_dialog_new(
            window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
            GTK_MESSAGE_OTHER,
            type == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s",
            webkit_script_dialog_get_message(request));
        const char* title = gtk_window_get_title(window);
        gtk_window_set_title(GTK_WINDOW(dialog), title ? title : "");
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

        GtkEntry* entry = nullptr;
        if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
            entry = GTK_ENTRY(gtk_entry_new());
            gtk_entry_set_text(entry, webkit_script_dialog_prompt_get_default_text(request));
            // Enter in the field acts as the default response, OK, which then reads the text.
            gtk_entry_set_activates_default(entry, TRUE);
            GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
            gtk_container_add(GTK_CONTAINER(area), GTK_WIDGET(entry));
            gtk_widget_show(GTK_WIDGET(entry));
        }

        // Answered later: the page waits until the dialog goes.
        auto* open = new OpenDialog{webkit_script_dialog_ref(request), entry};
        g_signal_connect(dialog, "response", G_CALLBACK(on_response), open);
        g_signal_connect(dialog, "destroy", G_CALLBACK(on_destroy), open);
        gtk_window_present(GTK_WINDOW(dialog));
        // TRUE stops WebKit from showing its own dialog for the request.
        return gboolean(TRUE);
    });
}

}  // namespace

void show_script_dialogs_as_window(GtkWindow* window, WebKitWebView* view) {
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), window);
}

}  // namespace tavrin::shell
