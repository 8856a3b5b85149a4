/*
 * Builds the WebKit side of the page bridge: a user script injected into every top frame exposes
 * `invoke` and `listen`, and each `invoke` posts a JSON command on the `marlowen` script-message
 * channel. `on_command` checks the view's origin and the command's shape, then passes the name and
 * arguments to `HostCore::invoke`. The core's completion may come on any thread, so `send_reply`
 * moves the answer to the GTK main thread. The reply and the JS context are referenced when a
 * message arrives and released only once its reply is returned. `make_bridge` must run before
 * `attach_bridge`, which connects the handler for one view.
 */
#include "platform/linux/wk_bridge.hpp"

#include <string>

#include "app/host_core.hpp"
#include "app/web_message.hpp"
#include "base/json.hpp"
#include "platform/linux/gtk_main_thread.hpp"
#include "platform/linux/wk_pages.hpp"

namespace marlowen {
namespace {

// The script reads `window.webkit.messageHandlers.marlowen`, and `attach_bridge` builds its signal
// detail from this name, so all three must stay the same.
constexpr const char* kChannel = "marlowen";

// Commands travel as the JSON text of [name, args]; replies as the JSON text of {"ok": value}
// or {"err": text}, so that no value is ever spliced into script text.
constexpr std::string_view kBridgeTemplate = R"JS((() => {
  'use strict';
  const channel = window.webkit?.messageHandlers?.marlowen;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const invoke = (cmd, args) => {
    let message;
    try {
      message = JSON.stringify([String(cmd), args === undefined || args === null ? {} : args]);
    } catch (e) {
      return Promise.reject('the arguments of `' + String(cmd) + '` cannot be sent');
    }
    return post(message).then((text) => {
      const reply = JSON.parse(text);
      if (Object.prototype.hasOwnProperty.call(reply, 'err')) throw reply.err;
      return reply.ok;
    });
  };
@LISTENERS@  const deliver = (event, payload) => notify(event, () => JSON.parse(payload));
  const fixed = (value) => ({ value, writable: false, configurable: false, enumerable: false });
  Object.defineProperty(window, '__MARLOWEN__', fixed(Object.freeze({ invoke, listen })));
  Object.defineProperty(window, '__MARLOWEN_DELIVER__', fixed(deliver));
})();)JS";

// The template's `@LISTENERS@` placeholder is filled once, on the first call; the static keeps the
// finished text for every later manager.
const std::string& bridge_script() {
    static const std::string script = with_bridge_listeners(kBridgeTemplate);
    return script;
}

// The user data of `on_command`: the core that runs commands, and the view whose origin decides
// whether they are accepted.
struct ViewChannel {
    HostCore* core;
    WebKitWebView* view;
};

// For example, an error "refused" becomes {"err":"refused"}. The script checks for an own `err`
// key, so a successful value of null still travels as {"ok":null}.
std::string reply_text(const CommandResult& result) {
    Json reply = Json::object();
    if (result) {
        reply["ok"] = *result;
    } else {
        reply["err"] = result.error();
    }
    return to_compact_json(reply);
}

// Replies on the main thread, whichever thread the command finished on.
void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, std::string text) {
    // The lambda owns the text. It releases the reply and context references that `on_command`
    // took, after the value is returned.
    run_on_main([reply, context, text = std::move(text)] {
        JSCValue* value = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    });
}

// Every path returns TRUE and sends exactly one reply, so the page's promise always settles. For
// example, '["ping",{}]' reaches the core as the name "ping" with an empty object.
gboolean on_command(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto* channel = static_cast<ViewChannel*>(data);
    // The reply is answered later, possibly after this handler returns, so it and the context are
    // kept alive until `send_reply` releases them.
    webkit_script_message_reply_ref(reply);
    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));

    if (!shows_own_page(channel->view) || !jsc_value_is_string(message)) {
        send_reply(reply, context, reply_text(std::unexpected(std::string("refused"))));
        return TRUE;
    }
    gchar* raw = jsc_value_to_string(message);
    // The core's reader refuses documents nested too deep to copy safely.
    const auto call = parse_json(raw != nullptr ? raw : "");
    g_free(raw);
    // The script always sends a two-item array whose first item is a string; anything else is
    // refused.
    if (!call || !call->is_array() || call->size() != 2 || !(*call)[0].is_string()) {
        send_reply(reply, context, reply_text(std::unexpected(std::string("malformed command"))));
        return TRUE;
    }
    const std::string name = (*call)[0].get<std::string>();
    channel->core->invoke(name, (*call)[1], [reply, context](CommandResult result) {
        send_reply(reply, context, reply_text(result));
    });
    return TRUE;
}

}  // namespace

WebKitUserContentManager* make_bridge(HostCore&) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    // The script is injected only into top frames and before any page script runs, so pages find
    // the bridge already defined.
    WebKitUserScript* script =
        webkit_user_script_new(bridge_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    // A null world name registers the handler in the page's default script world, the one the
    // injected script runs in.
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kChannel,
                                                                           nullptr);
    return manager;
}

void attach_bridge(WebKitUserContentManager* manager, WebKitWebView* view, HostCore& core) {
    // Lives as long as the view, which lives as long as the process.
    auto* channel = new ViewChannel{&core, view};
    // The detail limits the connection to messages posted on this one channel.
    const std::string signal = std::string("script-message-with-reply-received::") + kChannel;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_command), channel);
}

}  // namespace marlowen
