/*
 * Carries calls between a page and the host as JSON text. parse_page_call checks a message's size,
 * syntax and shape, and handle_page_message dispatches it and sends reply_message's answer under
 * the same id. event_message wraps host events. web_message_bridge_script gives the page script
 * that numbers calls, matches replies by id and hands events to listeners.
 */
#include "app/web_message.hpp"

#include <utility>

namespace marlowen {
namespace {

constexpr std::string_view kMalformed = "malformed command";

// The id must be an integer: a float such as 1.5, a string or a negative number gives no id.
std::optional<std::uint64_t> call_id(const Json& message) {
    const auto found = message.find("id");
    if (found == message.end() || !found->is_number_integer()) return std::nullopt;
    if (found->is_number_unsigned()) {
        const auto id = found->get<std::uint64_t>();
        if (id <= kMaxCallId) return id;
        return std::nullopt;
    }
    const auto id = found->get<std::int64_t>();
    if (id < 0) return std::nullopt;
    return static_cast<std::uint64_t>(id);
}

// The page-side listener registry, spliced into the bridge in place of @LISTENERS@. notify reads
// the payload only when some handler listens and iterates over a copy of the set, so unsubscribing
// during dispatch is harmless. A handler's exception is rethrown from a timer so the other
// handlers still run.
constexpr std::string_view kListenersScript = R"JS(  const listeners = new Map();
  const listen = (event, handler) => {
    const name = String(event);
    if (typeof handler !== 'function') return () => {};
    let set = listeners.get(name);
    if (!set) listeners.set(name, (set = new Set()));
    set.add(handler);
    return () => set.delete(handler);
  };
  const notify = (event, value) => {
    const set = listeners.get(event);
    if (!set || set.size === 0) return;
    const payload = value();
    for (const handler of [...set]) {
      try {
        handler({ event, payload });
      } catch (e) {
        setTimeout(() => { throw e; });
      }
    }
  };
)JS";

// The JavaScript that a page runs first. The limit it checks is the host's own, so that an
// oversized call fails at once in the page instead of waiting for a reply that never comes.
constexpr std::string_view kBridgeTemplate = R"JS((() => {
  'use strict';
  const channel = window.chrome && window.chrome.webview;
  if (!channel) return;
  const LIMIT = 1048576;
  const encoder = new TextEncoder();
  const pending = new Map();
  let next = 1;
  const invoke = (cmd, args) => new Promise((resolve, reject) => {
    const name = String(cmd);
    const id = next++;
    let message;
    try {
      message = JSON.stringify({ id, cmd: name, args: args === undefined || args === null ? {} : args });
    } catch (e) {
      reject('the arguments of `' + name + '` cannot be sent');
      return;
    }
    if (encoder.encode(message).length > LIMIT) {
      reject('the arguments of `' + name + '` are too large');
      return;
    }
    pending.set(id, { resolve, reject });
    try {
      channel.postMessage(message);
    } catch (e) {
      pending.delete(id);
      reject('the host cannot be reached');
    }
  });
@LISTENERS@  const own = (object, key) => Object.prototype.hasOwnProperty.call(object, key);
  channel.addEventListener('message', (e) => {
    const message = e.data;
    if (!message || typeof message !== 'object') return;
    if (typeof message.id === 'number') {
      const call = pending.get(message.id);
      if (!call) return;
      pending.delete(message.id);
      if (own(message, 'err')) call.reject(message.err);
      else call.resolve(own(message, 'ok') ? message.ok : null);
      return;
    }
    if (typeof message.event === 'string') notify(message.event, () => message.payload);
  });
  Object.defineProperty(window, '__MARLOWEN__', {
    value: Object.freeze({ invoke, listen }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();)JS";

}  // namespace

// Faults are checked cheapest first, and once an id is known each later fault carries it so the
// page can still be answered. A missing or null args becomes an empty object; any other non-object
// is refused.
std::expected<PageCall, RefusedCall> parse_page_call(std::string_view message) {
    if (message.size() > kMaxWebMessageBytes) {
        return std::unexpected(RefusedCall{CallFault::Oversized, std::nullopt});
    }
    // The core's reader refuses documents nested too deep to copy safely.
    auto parsed = parse_json(message);
    // A top-level array or number parses but is not a call.
    if (!parsed || !parsed->is_object()) {
        return std::unexpected(RefusedCall{CallFault::Unreadable, std::nullopt});
    }
    const auto id = call_id(*parsed);
    if (!id) return std::unexpected(RefusedCall{CallFault::NoId, std::nullopt});

    const auto command = parsed->find("cmd");
    if (command == parsed->end() || !command->is_string()) {
        return std::unexpected(RefusedCall{CallFault::Malformed, id});
    }
    Json args = Json::object();
    if (const auto given = parsed->find("args"); given != parsed->end() && !given->is_null()) {
        if (!given->is_object()) return std::unexpected(RefusedCall{CallFault::Malformed, id});
        args = std::move(*given);
    }
    return PageCall{*id, command->get<std::string>(), std::move(args)};
}

// Exactly one of ok and err is set; the bridge rejects when err is present and otherwise resolves
// with ok.
std::string reply_message(std::uint64_t id, const CommandResult& result) {
    Json reply = Json::object();
    reply["id"] = id;
    if (result) {
        reply["ok"] = *result;
    } else {
        reply["err"] = result.error();
    }
    return to_compact_json(reply);
}

// The event name is escaped as a JSON string, but payload_json is pasted in as given and must
// already be JSON text. For "x" and {"a":1} the result is {"event":"x","payload":{"a":1}}.
std::string event_message(std::string_view event, std::string_view payload_json) {
    std::string message = "{\"event\":";
    message += to_compact_json(Json(std::string(event)));
    message += ",\"payload\":";
    message += payload_json;
    message += '}';
    return message;
}

// Any refusal that has an id gets a "malformed command" error; one without an id gets no reply,
// since the page could not match it. The reply callback holds copies of id and send, so dispatch
// may answer later.
void handle_page_message(std::string_view message, const Dispatch& dispatch,
                         const SendToPage& send) {
    auto call = parse_page_call(message);
    if (!call) {
        if (call.error().id) {
            send(reply_message(*call.error().id, std::unexpected(std::string(kMalformed))));
        }
        return;
    }
    const std::uint64_t id = call->id;
    dispatch(call->command, call->args,
             [id, send](CommandResult result) { send(reply_message(id, result)); });
}

std::string with_bridge_listeners(std::string_view script_template) {
    constexpr std::string_view kSlot = "@LISTENERS@";
    std::string text(script_template);
    // Only the first @LISTENERS@ is replaced; a template without it comes back unchanged.
    if (const auto at = text.find(kSlot); at != std::string::npos) {
        text.replace(at, kSlot.size(), kListenersScript);
    }
    return text;
}

std::string_view web_message_bridge_script() {
    // Built once, on first use; the static keeps the returned view valid for the whole run.
    static const std::string script = with_bridge_listeners(kBridgeTemplate);
    return script;
}

}  // namespace marlowen
