/*
 * Decides which host commands each window's page may call. Each known label maps to a list of its
 * own, and the shared kEveryWindow list is added on top of it. window_call_refusal builds on
 * window_may_call and chooses between two refusal texts: one for a command that some page uses and
 * one for a command that no page uses.
 */
#include "app/window_commands.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "app/command_args.hpp"
#include "app/identity.hpp"

namespace marlowen {
namespace {

// Every page reads and saves the settings, copies through the host and reports its errors.
constexpr std::array<std::string_view, 4> kEveryWindow{"get_settings", "set_settings",
                                                       "write_clipboard", "js_log"};

// A command may appear in several lists; open_popup belongs to both the card and the welcome page.
constexpr std::array<std::string_view, 5> kCard{"place_card", "resize_card", "hide_card",
                                                "card_keyboard", "open_popup"};

constexpr std::array<std::string_view, 15> kPopup{"hide_popup",
                                                  "popup_view",
                                                  "open_url",
                                                  "set_autostart",
                                                  "autostart_status",
                                                  "desktop_status",
                                                  "install_desktop_helper",
                                                  "version",
                                                  "quit",
                                                  "ax_status",
                                                  "open_ax_settings",
                                                  "account_status",
                                                  "sign_in",
                                                  "sign_out",
                                                  "account_sync"};

// ax_status and open_ax_settings are also in kPopup. A duplicate only widens what each window may
// do.
constexpr std::array<std::string_view, 4> kWelcome{"ax_status", "ax_granted", "open_ax_settings",
                                                   "open_popup"};

// Any label other than the three known windows gets an empty span.
std::span<const std::string_view> own_commands(std::string_view label) {
    if (label == kCardLabel) return kCard;
    if (label == kPopupLabel) return kPopup;
    if (label == kWelcomeLabel) return kWelcome;
    return {};
}

// Linear search, which is enough for lists of a few entries.
bool listed(std::span<const std::string_view> list, std::string_view command) {
    return std::find(list.begin(), list.end(), command) != list.end();
}

}  // namespace

bool window_may_call(std::string_view label, std::string_view command) {
    const auto own = own_commands(label);
    // An unknown label is refused everything, even the shared kEveryWindow commands, because this
    // check comes first.
    if (own.empty()) return false;
    return listed(kEveryWindow, command) || listed(own, command);
}

std::optional<std::string> window_call_refusal(std::string_view label, std::string_view command) {
    if (window_may_call(label, command)) return std::nullopt;
    // For example, "sign_in" asked by the card window is not one of its commands but is in kPopup,
    // so the reply says it is unavailable. "foo" appears in no list, so it is reported as unknown.
    const bool some_page_uses = listed(kEveryWindow, command) || listed(kCard, command) ||
                                listed(kPopup, command) || listed(kWelcome, command);
    if (!some_page_uses) return unknown_command_text(command);
    return "the command `" + std::string(command) + "` is not available to this window";
}

}  // namespace marlowen
