/*
 * Carries calls between pages and the host in the shared message shape. parse_page_call checks a
 * text in order of cost (size, JSON, id, command, arguments), so a refusal carries the id once one
 * is known. handle_page_message turns the result into a dispatched command or an error reply; its
 * window-aware overload first reports the page's activity and limits the page to its own commands.
 * reply_message and event_message build the texts the bridge script reads, and bridge_script fills
 * the script's slots once.
 */
#include "app/page_bridge.hpp"

#include <utility>

#include "app/account_origin.hpp"
#include "app/window_commands.hpp"

namespace marlowen {
namespace {

// The one error text for every refusal, both in replies to calls with an id and in
// refused_message.
constexpr std::string_view kMalformed = "malformed command";

// Only a whole, non-negative number is an id: a fraction such as 3.5 or a string fails
// is_number_integer, and an unsigned id above kMaxCallId, such as 2^53, is refused because the
// page could not have counted to it exactly.
std::optional<std::uint64_t> call_id(const Json& message) {
    const auto found = message.find("id");
    if (found == message.end() || !found->is_number_integer()) return std::nullopt;
    if (found->is_number_unsigned()) {
        const auto id = found->get<std::uint64_t>();
        if (id <= kMaxCallId) return id;
        return std::nullopt;
    }
    // A signed id is accepted only when it is not negative.
    const auto id = found->get<std::int64_t>();
    if (id < 0) return std::nullopt;
    return static_cast<std::uint64_t>(id);
}

// The JavaScript that a page runs first, on either web view. The limit it checks is the host's
// own, so that an oversized call fails at once in the page instead of waiting for a reply that
// never comes.
constexpr std::string_view kBridgeTemplate = R"JS((() => {
  'use strict';
  const webview = window.chrome && window.chrome.webview;
  const handlers = !webview && window.webkit && window.webkit.messageHandlers;
  const webkit = handlers && handlers[@CHANNEL@];
  if (!webview && !webkit) return;
  const LIMIT = @LIMIT@;
  const ACCOUNT_BASE = @ACCOUNT_BASE@;
  const encoder = new TextEncoder();
  const own = (object, key) => Object.prototype.hasOwnProperty.call(object, key);
  const fixed = (value) => ({ value, writable: false, configurable: false, enumerable: false });

  const pending = new Map();
  // Ids start at a value of this document's own: a reply meant for a call of an earlier document
  // (the page reloaded while a command worked) answers no call of this one. A multiple of 2^20
  // below 2^52 leaves a million calls before the largest id a number holds exactly.
  const words = new Uint32Array(1);
  globalThis.crypto.getRandomValues(words);
  let next = words[0] * 1048576 + 1;
  const settle = (id, message) => {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (own(message, 'err')) call.reject(message.err);
    else call.resolve(own(message, 'ok') ? message.ok : null);
  };

  const listeners = new Map();
  // Events that come before the page listens (it listens once its start-up has fetched what it
  // needs) wait for it, so that a selection made during start-up is not lost. The page adds its
  // listeners together: a turn after the first, the waiting events go to theirs, in the order
  // they came, and from then on an event nobody listens for is dropped.
  let held = [];
  let releasing = false;
  const HELD = 64;
  const notify = (event, payload) => {
    const set = listeners.get(event);
    if (!set) return;
    for (const handler of [...set]) {
      try {
        handler({ event, payload });
      } catch (e) {
        setTimeout(() => { throw e; });
      }
    }
  };
  const release = () => {
    const waiting = held;
    held = null;
    for (const message of waiting) notify(message.event, message.payload);
  };
  const listen = (event, handler) => {
    const name = String(event);
    if (typeof handler !== 'function') return () => {};
    let set = listeners.get(name);
    if (!set) listeners.set(name, (set = new Set()));
    set.add(handler);
    if (held && !releasing) {
      releasing = true;
      setTimeout(release, 0);
    }
    return () => set.delete(handler);
  };
  const arrived = (event, payload) => {
    if (!held) {
      notify(event, payload);
      return;
    }
    if (held.length === HELD) held.shift();
    held.push({ event, payload });
  };

  // Every message from the host: a reply { id, ok } or { id, err }, or an event { event, payload }.
  const receive = (message) => {
    if (!message || typeof message !== 'object') return;
    if (typeof message.id === 'number') settle(message.id, message);
    else if (typeof message.event === 'string') arrived(message.event, message.payload);
  };
  const read = (text) => {
    try {
      return JSON.parse(text);
    } catch (e) {
      return null;
    }
  };

  let post;
  if (webview) {
    webview.addEventListener('message', (e) => receive(e.data));
    post = (id, text) => webview.postMessage(text);
  } else {
    // WebKit answers each message on a channel of its own, and calls in with each event.
    post = (id, text) => {
      webkit.postMessage(text).then(
        (reply) => {
          receive(read(reply));
          settle(id, { err: 'the host refused the call' });
        },
        () => settle(id, { err: 'the host cannot be reached' }),
      );
    };
    Object.defineProperty(window, '__MARLOWEN_DELIVER__', fixed((text) => receive(read(text))));
  }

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
      post(id, message);
    } catch (e) {
      pending.delete(id);
      reject('the host cannot be reached');
    }
  });
  Object.defineProperty(window, '__MARLOWEN__', fixed(Object.freeze({ invoke, listen })));
  Object.defineProperty(window, '__MARLOWEN_ACCOUNT_BASE__', fixed(ACCOUNT_BASE));
})();)JS";

// Replaces only the first occurrence of `slot`; a slot missing from the text leaves it unchanged,
// so each slot must appear once in the template.
void fill(std::string& text, std::string_view slot, std::string_view value) {
    if (const auto at = text.find(slot); at != std::string::npos) {
        text.replace(at, slot.size(), value);
    }
}

}  // namespace

std::expected<PageCall, RefusedCall> parse_page_call(std::string_view message) {
    // The size is checked before parsing, so an oversized text is never read: with the limit of 1u
    // << 20, a message of 1,048,577 bytes is refused.
    if (message.size() > kMaxWebMessageBytes) {
        return std::unexpected(RefusedCall{CallFault::Oversized, std::nullopt});
    }
    // The core's reader refuses documents nested too deep to copy safely.
    auto parsed = parse_json(message);
    if (!parsed || !parsed->is_object()) {
        return std::unexpected(RefusedCall{CallFault::Unreadable, std::nullopt});
    }
    // Until an id is found a refusal carries none, so the caller has nothing to answer.
    const auto id = call_id(*parsed);
    if (!id) return std::unexpected(RefusedCall{CallFault::NoId, std::nullopt});

    const auto command = parsed->find("cmd");
    // From here on refusals carry the id: {"id":5,"cmd":3} is Malformed with id 5 and gets an
    // error reply.
    if (command == parsed->end() || !command->is_string()) {
        return std::unexpected(RefusedCall{CallFault::Malformed, id});
    }
    Json args = Json::object();
    // Missing or null arguments become an empty object, so PageCall::args is always an object; an
    // array or a number is refused.
    if (const auto given = parsed->find("args"); given != parsed->end() && !given->is_null()) {
        if (!given->is_object()) return std::unexpected(RefusedCall{CallFault::Malformed, id});
        args = std::move(*given);
    }
    return PageCall{*id, command->get<std::string>(), std::move(args)};
}

// Exactly one of "ok" and "err" is set, which is what the bridge's settle tests: it rejects when
// the reply owns "err" and otherwise resolves with "ok".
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

// Only the event name is escaped as a JSON string; payload_json goes in verbatim, so it must
// already be a JSON value.
std::string event_message(std::string_view event, std::string_view payload_json) {
    std::string message = "{\"event\":";
    message += to_compact_json(Json(std::string(event)));
    message += ",\"payload\":";
    message += payload_json;
    message += '}';
    return message;
}

bool handle_page_message(std::string_view message, const Dispatch& dispatch,
                         const SendToPage& send) {
    auto call = parse_page_call(message);
    if (!call) {
        // Oversized, unreadable and id-less messages carry no id and are dropped; every other
        // refusal is answered with kMalformed under its id.
        if (!call.error().id) return false;
        send(reply_message(*call.error().id, std::unexpected(std::string(kMalformed))));
        return true;
    }
    const std::uint64_t id = call->id;
    // The reply closure holds its own copies of id and send, because a worker command may answer
    // after this call has returned.
    dispatch(call->command, call->args,
             [id, send](CommandResult result) { send(reply_message(id, result)); });
    return true;
}

bool handle_page_message(std::string_view message, HostCore& core, std::string_view label,
                         const SendToPage& send) {
    // Every message counts as the page speaking, readable or not, since this runs before parsing.
    core.shell().page_spoke(label);
    return handle_page_message(
        message,
        [&core, label](std::string_view command, const Json& args, Reply reply) {
            // A command the window may not call is answered with the refusal text and never
            // reaches the core.
            if (auto refused = window_call_refusal(label, command)) {
                reply(std::unexpected(std::move(*refused)));
                return;
            }
            core.invoke(command, args, std::move(reply));
        },
        send);
}

// The page ignores a message whose id is not a number and that names no event, so this answer
// settles no call; on WebKit the waiting call is then rejected with 'the host refused the call'.
std::string refused_message() { return to_compact_json(Json{{"err", std::string(kMalformed)}}); }

// Built on the first call and shared after it; C++ initialises the static exactly once even when
// threads race for it. The channel name and account origin go in as JSON string literals, quotes
// and escapes included, so they are valid JavaScript strings. The limit goes in as a bare number,
// the same kMaxWebMessageBytes that parse_page_call applies, so the page refuses an oversized call
// itself.
std::string_view bridge_script() {
    static const std::string script = [] {
        std::string text(kBridgeTemplate);
        fill(text, "@CHANNEL@", to_compact_json(Json(std::string(kWebKitChannel))));
        fill(text, "@LIMIT@", std::to_string(kMaxWebMessageBytes));
        fill(text, "@ACCOUNT_BASE@", to_compact_json(Json(std::string(account_origin()))));
        return text;
    }();
    return script;
}

}  // namespace marlowen
