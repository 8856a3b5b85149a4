#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/host_core.hpp"
#include "base/json.hpp"

namespace marlowen {

// Pages and the host talk in one message shape on every platform: a page's call is the text
// {"id": n, "cmd": name, "args": {...}}; the host answers it with {"id": n, "ok": value} or
// {"id": n, "err": text}, and sends events as {"event": name, "payload": value}. A backend only
// carries these texts (WebView2's web messages; WebKit's script messages with a reply and a
// function call into the page for events).

// The name of WebKit's script message handler that carries the calls.
inline constexpr std::string_view kWebKitChannel = "marlowen";

// A page's message larger than this is refused unread: no page of ours sends anything near it.
inline constexpr std::size_t kMaxWebMessageBytes = 1u << 20;
// The largest id a page's script can count to exactly (2^53 - 1).
inline constexpr std::uint64_t kMaxCallId = (std::uint64_t{1} << 53) - 1;

struct PageCall {
    std::uint64_t id = 0;
    std::string command;
    Json args;  // always an object
};

enum class CallFault {
    Oversized,   // larger than kMaxWebMessageBytes
    Unreadable,  // not JSON, too deep, or not an object
    NoId,        // no usable id: nothing to answer
    Malformed,   // an id, but no command name or arguments that are not an object
};

struct RefusedCall {
    CallFault fault;
    std::optional<std::uint64_t> id;  // set when the refusal can be answered
};

std::expected<PageCall, RefusedCall> parse_page_call(std::string_view message);

// The reply to call `id`.
std::string reply_message(std::uint64_t id, const CommandResult& result);

// An event for the pages; `payload_json` is the payload's JSON text, kept as it is so that a
// payload with members in an order of its own arrives in that order.
std::string event_message(std::string_view event, std::string_view payload_json);

using Dispatch = std::function<void(std::string_view command, const Json& args, Reply reply)>;
using SendToPage = std::function<void(std::string message)>;

// Reads a page's message, dispatches the call and sends its reply through `send`, exactly once
// for every call that carries an id (a refused call gets an error reply); a message without an
// id is dropped. `send` is called on whichever thread the command replies on. True when the
// message will be answered, false when it was dropped.
bool handle_page_message(std::string_view message, const Dispatch& dispatch,
                         const SendToPage& send);

// The same, with the core's command table as the dispatcher, for the page of the window
// `label`, which may call only its own commands (window_commands.hpp): what both backends call.
bool handle_page_message(std::string_view message, HostCore& core, std::string_view label,
                         const SendToPage& send);

// What a channel that must answer every message (WebKit's) answers to one that was dropped: an
// error without an id, which no page call waits for.
std::string refused_message();

// The script each page runs before any of its own, the same on every platform: it installs
// `window.__MARLOWEN__ = { invoke, listen }` over whichever message channel the web view offers,
// matches each reply to its call by id, hands events to the listeners, and leaves the account
// service's origin in `window.__MARLOWEN_ACCOUNT_BASE__` for the pages' account links.
std::string_view bridge_script();

}  // namespace marlowen
