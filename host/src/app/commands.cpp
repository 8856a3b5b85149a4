// The command table: every command a page script may call, by its exact name.

#include <array>

#include "account/account.hpp"
#include "app/account_origin.hpp"
#include "app/card_window.hpp"
#include "app/command_args.hpp"
#include "app/host_core.hpp"
#include "app/identity.hpp"
#include "base/desktop.hpp"
#include "base/shell.hpp"

namespace marlowen {
namespace {

using Handler = CommandResult (*)(HostCore&, const CommandArgs&);

// This is the reply of every command that has nothing to return; each handler returns a copy of
// this JSON null.
const Json kNull = nullptr;

CommandResult get_settings(HostCore& core, const CommandArgs&) { return core.state().settings(); }

// The value is checked before anything is stored. On success HostCore::set_settings stores, saves
// and broadcasts it, and the page gets null.
CommandResult set_settings(HostCore& core, const CommandArgs& args) {
    auto value = args.settings("value");
    if (!value) return std::unexpected(value.error());
    core.set_settings(std::move(*value));
    return kNull;
}

// w, h, anchor and pill, in that order: the first bad one is the one named.
std::expected<CardRequest, std::string> card_request(const CommandArgs& args) {
    CardRequest request;
    const auto w = args.number("w");
    if (!w) return std::unexpected(w.error());
    const auto h = args.number("h");
    if (!h) return std::unexpected(h.error());
    const auto anchor = args.anchor("anchor");
    if (!anchor) return std::unexpected(anchor.error());
    const auto pill = args.optional_boolean("pill");
    if (!pill) return std::unexpected(pill.error());
    // pill is optional: missing or null means the whole card. w and h are passed on as read.
    return CardRequest{*w, *h, *anchor, pill->value_or(false)};
}

// Both card commands share card_request, so place_card and resize_card reject the same arguments
// with the same texts.
CommandResult place_card_command(HostCore& core, const CommandArgs& args) {
    const auto request = card_request(args);
    if (!request) return std::unexpected(request.error());
    place_card(core.shell(), core.state(), *request);
    return kNull;
}

CommandResult resize_card_command(HostCore& core, const CommandArgs& args) {
    const auto request = card_request(args);
    if (!request) return std::unexpected(request.error());
    resize_card(core.shell(), core.state(), *request);
    return kNull;
}

CommandResult hide_card_command(HostCore& core, const CommandArgs&) {
    hide_card(core.shell(), core.state());
    return kNull;
}

CommandResult card_keyboard_command(HostCore& core, const CommandArgs&) {
    card_keyboard(core.shell(), core.state());
    return kNull;
}

CommandResult open_popup_command(HostCore& core, const CommandArgs& args) {
    const auto view = args.optional_string("view");
    if (!view) return std::unexpected(view.error());
    // A missing view opens as "main", and no tray rectangle is passed.
    core.open_popup(view->value_or("main"), std::nullopt);
    return kNull;
}

CommandResult hide_popup(HostCore& core, const CommandArgs&) {
    // Hiding a popup window that does not exist is not an error: the reply is null either way.
    if (core.shell().window_exists(kPopupLabel)) core.shell().hide(kPopupLabel);
    return kNull;
}

CommandResult popup_view(HostCore& core, const CommandArgs&) {
    // Replies with the page name as a JSON string, for the popup page to choose its view when it
    // loads.
    return Json(popup_page_name(core.popup_view().get()));
}

CommandResult write_clipboard(HostCore& core, const CommandArgs& args) {
    const auto text = args.string("text");
    if (!text) return std::unexpected(text.error());
    // A failed clipboard write passes the desktop's own error text back to the page.
    if (auto written = core.desktop().write_clipboard(*text); !written) {
        return std::unexpected(written.error());
    }
    return kNull;
}

CommandResult open_url(HostCore& core, const CommandArgs& args) {
    const auto url = args.string("url");
    if (!url) return std::unexpected(url.error());
    // Page scripts may open the maker's and the account service's pages only; anything else is
    // silently refused.
    if (may_open_from_page(*url)) core.desktop().open_url(*url);
    return kNull;
}

CommandResult set_autostart(HostCore& core, const CommandArgs& args) {
    const auto on = args.boolean("on");
    if (!on) return std::unexpected(on.error());
    // The outcome of set_autostart is not reported; the page can ask autostart_status afterwards.
    core.desktop().set_autostart(*on);
    return kNull;
}

CommandResult autostart_status(HostCore& core, const CommandArgs&) {
    const auto enabled = core.desktop().autostart_enabled();
    // An empty answer, when the desktop cannot tell, reaches the page as null rather than false.
    return enabled ? Json(*enabled) : kNull;
}

CommandResult version(HostCore&, const CommandArgs&) { return Json(std::string(kVersion)); }

CommandResult quit(HostCore& core, const CommandArgs&) {
    core.shell().exit(0);
    return kNull;
}

// Page errors are accepted and dropped: nothing is written anywhere.
CommandResult js_log(HostCore&, const CommandArgs& args) {
    const auto message = args.string("msg");
    if (!message) return std::unexpected(message.error());
    return kNull;
}

CommandResult desktop_status(HostCore& core, const CommandArgs&) {
    return core.desktop().desktop_status();
}

CommandResult install_desktop_helper(HostCore& core, const CommandArgs&) {
    auto installed = core.desktop().install_desktop_helper();
    if (!installed) return std::unexpected(installed.error());
    // After a successful install, the reply is the fresh desktop status, the same record that
    // desktop_status returns.
    return core.desktop().desktop_status();
}

// Reading other applications' selections needs no permission here.
CommandResult ax_status(HostCore&, const CommandArgs&) { return Json(true); }

// The page's report that permission was granted starts the selection watcher through the desktop
// services.
CommandResult ax_granted(HostCore& core, const CommandArgs&) {
    core.desktop().start_watcher();
    return kNull;
}

// There is nothing to open here; a page that calls it gets null rather than an unknown-command
// rejection.
CommandResult open_ax_settings(HostCore&, const CommandArgs&) { return kNull; }

CommandResult account_status_command(HostCore& core, const CommandArgs&) {
    return account_status(core.accounts().load());
}

// Worker handlers take only the host and a stop token, no arguments, and run on a worker thread.
CommandResult sign_in(HostCore& core, std::stop_token stop) { return core.sign_in(stop); }

CommandResult sign_out(HostCore& core, std::stop_token stop) { return core.sign_out(stop); }

// Replies null once the run has finished, whatever its outcome.
CommandResult account_sync(HostCore& core, std::stop_token stop) {
    core.synchronise(stop);
    return kNull;
}

// Each entry below sets exactly one of handler and worker; invoke uses worker when it is set and
// handler otherwise.
struct Command {
    std::string_view name;
    Handler handler = nullptr;       // runs on the calling thread
    WorkerHandler worker = nullptr;  // runs on a worker thread: it waits on the network
};

// Commands are found by a linear search on the exact name, so the first entry with a given name
// wins.
const std::array kCommands = {
    Command{"get_settings", get_settings},
    Command{"set_settings", set_settings},
    Command{"place_card", place_card_command},
    Command{"resize_card", resize_card_command},
    Command{"hide_card", hide_card_command},
    Command{"card_keyboard", card_keyboard_command},
    Command{"open_popup", open_popup_command},
    Command{"hide_popup", hide_popup},
    Command{"popup_view", popup_view},
    Command{"write_clipboard", write_clipboard},
    Command{"open_url", open_url},
    Command{"set_autostart", set_autostart},
    Command{"autostart_status", autostart_status},
    Command{"desktop_status", desktop_status},
    Command{"install_desktop_helper", install_desktop_helper},
    Command{"version", version},
    Command{"quit", quit},
    Command{"js_log", js_log},
    Command{"ax_status", ax_status},
    Command{"ax_granted", ax_granted},
    Command{"open_ax_settings", open_ax_settings},
    Command{"account_status", account_status_command},
    Command{"sign_in", nullptr, sign_in},
    Command{"sign_out", nullptr, sign_out},
    Command{"account_sync", nullptr, account_sync},
};

}  // namespace

void HostCore::invoke(std::string_view command, const Json& args, Reply reply) {
    for (const Command& entry : kCommands) {
        if (entry.name != command) continue;
        // A worker command replies later, from the worker thread, and its arguments are never read
        // because run_on_worker receives no args.
        if (entry.worker != nullptr) {
            run_on_worker(entry.worker, command, std::move(reply));
        } else {
            // The bridge calls in from the shell's callbacks, which no exception may cross.
            CommandResult result;
            // Any exception, including one thrown while reading arguments, becomes the generic
            // text, so the page gets exactly one reply.
            try {
                result = entry.handler(*this, CommandArgs(command, args));
            } catch (...) {
                result = std::unexpected(std::string("the command failed"));
            }
            reply(std::move(result));
        }
        return;
    }
    // Example: "get_setting" matches no entry and is rejected with: unknown command `get_setting`.
    reply(std::unexpected(unknown_command_text(command)));
}

}  // namespace marlowen
