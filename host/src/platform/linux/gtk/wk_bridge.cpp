/*
 * Carries messages between WebKitGTK pages and the host core over one named channel. make_bridge
 * injects the shared bridge script and registers the channel. attach_bridge binds that manager to
 * one view and window label through a heap ViewChannel. on_command screens each message and passes
 * it to handle_page_message, whose answers go back through send_reply on the main thread;
 * post_to_page sends events the other way.
 */
#include "platform/linux/gtk/wk_bridge.hpp"

#include <string>

#include "app/host_core.hpp"
#include "app/page_bridge.hpp"
#include "platform/linux/gtk/gtk_main_thread.hpp"
#include "platform/linux/gtk/wk_pages.hpp"

namespace marlowen {
namespace {

// Per-view handler data, deleted by the destroy notify that attach_bridge passes when the
// connection ends.
struct ViewChannel {
    HostCore* core;
    WebKitWebView* view;
    std::string_view label;
};

// Replies on the main thread, whichever thread the command finished on.
void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, std::string text) {
    // Releases here the reply and context references that on_command took.
    run_on_main([reply, context, text = std::move(text)] {
        JSCValue* value = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    });
}

gboolean on_command(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto* channel = static_cast<ViewChannel*>(data);
    // Both are referenced because the answer may arrive after this handler returns, and from
    // another thread.
    webkit_script_message_reply_ref(reply);
    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
    const SendToPage answer = [reply, context](std::string text) {
        send_reply(reply, context, std::move(text));
    };

    // Every message gets its reply channel answered, also those the protocol drops.
    if (!shows_own_page(channel->view) || !jsc_value_is_string(message)) {
        answer(refused_message());
        return TRUE;
    }
    gchar* raw = jsc_value_to_string(message);
    // A failed conversion becomes an empty string, which handle_page_message then judges like any
    // other text.
    const std::string text = raw != nullptr ? raw : "";
    g_free(raw);
    if (!handle_page_message(text, *channel->core, channel->label, answer)) {
        answer(refused_message());
    }
    // TRUE tells WebKit the reply is being handled, now or later through answer.
    return TRUE;
}

}  // namespace

WebKitUserContentManager* make_bridge(HostCore&) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    const std::string script(bridge_script());
    // Injected at document start in the top frame only, so subframes never get the bridge.
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, user_script);
    webkit_user_script_unref(user_script);
    const std::string channel(kWebKitChannel);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, channel.c_str(),
                                                                           nullptr);
    return manager;
}

void attach_bridge(WebKitUserContentManager* manager, WebKitWebView* view, HostCore& core,
                   std::string_view label) {
    // Goes with the manager, which goes with the view: views are made again after a quiet
    // period, and each set must leave nothing behind.
    auto* channel = new ViewChannel{&core, view, label};
    // The detail suffix limits this handler to messages on kWebKitChannel.
    const std::string signal = "script-message-with-reply-received::" + std::string(kWebKitChannel);
    g_signal_connect_data(
        manager, signal.c_str(), G_CALLBACK(on_command), channel,
        [](gpointer data, GClosure*) { delete static_cast<ViewChannel*>(data); },
        G_CONNECT_DEFAULT);
}

void post_to_page(WebKitWebView* view, const std::string& message) {
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&arguments, "{sv}", "message", g_variant_new_string(message.c_str()));
    // The body reads its argument by the name message. Optional chaining makes the call a no-op
    // while the deliver function is undefined. With no callback, the result is discarded.
    webkit_web_view_call_async_javascript_function(view, "window.__MARLOWEN_DELIVER__?.(message);",
                                                   -1, g_variant_builder_end(&arguments), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
}

}  // namespace marlowen
