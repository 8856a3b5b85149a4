#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "account/account_host.hpp"

namespace marlowen {

class Clock;
class DesktopBase;
class Files;
class HostCore;
class SelectionWatcher;
class Shell;

// How the program ends when it cannot start, on every platform.
// The pages are inflated on a thread of this stack size before anything is built.
inline constexpr std::size_t kConfigurationStack = 8u << 20;
inline constexpr std::string_view kNoLargeStack = "unable to create thread with 8MiB stack";
// The status when an embedded page (or another piece of the configuration) cannot be read.
inline constexpr int kConfigurationUnreadable = 101;
// The text a failure to build a window, a view, the tray or the watcher ends the program with.
std::string build_failure(std::string_view why);

// What a second launch may ask the running program for: the popup, or the card for the current
// selection.
struct SecondLaunch {
    std::function<void()> open_popup;
    std::function<void()> show_card;
};

// What a backend hands to the start-up sequence. Every function is called on the main thread,
// in the order the members are listed; `fatal` ends the process.
struct StartUpPieces {
    Shell& shell;
    DesktopBase& desktop;
    Files& files;
    Clock& clock;
    AccountWork account_work;
    // The card, popup and welcome windows with their web views, hidden.
    std::function<std::expected<void, std::string>(HostCore&)> create_windows;
    std::function<std::expected<void, std::string>(HostCore&)> create_tray;
    // Registers the global shortcut; `pressed` runs on the main thread at each press.
    std::function<void(std::function<void()> pressed)> register_shortcut;
    std::function<std::unique_ptr<SelectionWatcher>(HostCore&)> make_watcher;
    // A second launch's hand-over; the functions run on the main thread.
    std::function<void(SecondLaunch)> listen_for_second_launch;
    // Started with the request for the card of the current selection.
    bool card_at_start = false;
    // Runs until the program is asked to end; the exit status.
    std::function<int()> run_event_loop;
    std::function<void(const std::string& text)> fatal;
};

// Start-up once the single instance is claimed and the pages are known to inflate: the core
// (first-run test, settings loaded), the windows, the tray, periodic synchronisation, the
// shortcut, the start line, the selection watcher, the second launch's hand-over, the first
// run's welcome; then the event loop, and the orderly end. The exit status.
int run_program(StartUpPieces pieces);

}  // namespace marlowen
