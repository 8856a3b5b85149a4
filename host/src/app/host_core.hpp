#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "account/account_host.hpp"
#include "account/account_store.hpp"
#include "account/sync_scheduler.hpp"
#include "app/app_state.hpp"
#include "app/paths.hpp"
#include "app/settings_store.hpp"
#include "base/command_result.hpp"
#include "base/geometry.hpp"
#include "base/json.hpp"
#include "base/thread_group.hpp"
#include "watcher/watcher_setup.hpp"

namespace marlowen {

class Clock;
class Desktop;
class Files;
class Shell;

// What a backend provides. All four outlive the core.
struct Platform {
    Shell& shell;
    Desktop& desktop;
    Files& files;
    Clock& clock;
};

class HostCore;
using WorkerHandler = CommandResult (*)(HostCore&, std::stop_token);

// Every rule of the host that needs no window: the shared state, the files, the commands and
// the placement, working through the platform's interfaces.
//
// Start-up, as a backend drives it: construct the core (first-run test, then settings.json
// loaded into the shared state); create the card, popup and welcome windows and the tray;
// start_periodic_sync(); register the global shortcut; write_start_line(); start the selection
// watcher; finish_first_run() when first_run(); then run the event loop.
//
// Threads it owns, each ended and joined by stop() (and so by destruction):
// - one worker per running sign_in, sign_out or account_sync call, until its body returns;
// - for settings changes made while signed in, one-shot synchronisation threads, at most three
//   at once (one running, one waiting for the account lock to begin its run, one pending that
//   takes every further change), each until its synchronisation returns (or, stopped while
//   sleeping, at once);
// - the periodic synchronisation thread, from start_periodic_sync() on.
class HostCore final : public AccountHost {
  public:
    // Runs the first-run test and loads settings.json, before anything is written.
    HostCore(Platform platform, AccountWork account_work);
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;
    ~HostCore();

    // Dispatches a page script's command. `reply` is called exactly once: on the calling thread
    // for the synchronous commands, on a worker thread for sign_in, sign_out and account_sync.
    void invoke(std::string_view command, const Json& args, Reply reply);

    // True when settings.json could not be found when the core was made.
    bool first_run() const { return m_first_run; }
    // Ends a first run: writes an empty settings object and shows the welcome window.
    void finish_first_run();
    void write_start_line();
    // Any thread: one line in the log, after the start line.
    void write_log_line(std::string_view message);
    bool start_periodic_sync();

    // Stores, saves and broadcasts new settings, then marks the change for the account.
    void set_settings(Json value);
    // A synchronisation's settings: stored, saved and broadcast as set_settings does, but only
    // while the value is still the one of `seen_generation`, so that a change the user made
    // meanwhile is kept (and sent by its own synchronisation). Never marks a change and never
    // schedules a synchronisation. The generation the value was stored at, or nothing when the
    // user's change was kept.
    std::optional<std::uint64_t> apply_synced_settings(const Json& merged,
                                                       std::uint64_t seen_generation) override;
    // The global shortcut. Pressed while the whole card is up (again, after the press that
    // opened it), it hands the card window the keyboard, so that the card can be used without
    // the mouse; otherwise it runs `capture`, the backend's forced capture of the selection.
    void global_shortcut(const std::function<void()>& capture);
    // The popup opening used by the command, the tray and a second launch.
    void open_popup(std::string_view view, const std::optional<Rect>& tray);
    void show_welcome();

    // The account work, on the calling thread. Without an installed body, sign-in and sign-out
    // reject and a synchronisation does nothing.
    CommandResult sign_in(std::stop_token stop);
    CommandResult sign_out(std::stop_token stop);
    void synchronise(std::stop_token stop) override;

    // Ends and joins every thread the core started.
    void stop();

    Shell& shell() { return m_platform.shell; }
    Desktop& desktop() { return m_platform.desktop; }
    Clock& clock() override { return m_platform.clock; }
    SettingsSnapshot settings_snapshot() override;
    std::uint64_t settings_generation() override { return m_state.settings_generation(); }
    void announce_account() override;
    bool open_url(std::string_view url) override;
    AppState& state() { return m_state; }
    PopupView& popup_view() { return m_popup_view; }
    SettingsStore& settings_store() { return m_settings_store; }
    AccountStore& accounts() override { return m_accounts; }

  private:
    void run_on_worker(WorkerHandler handler, std::string_view command, Reply reply);

    Platform m_platform;
    AccountWork m_account_work;
    DataPaths m_paths;
    bool m_first_run;
    SettingsStore m_settings_store;
    AppState m_state;
    PopupView m_popup_view;
    AccountStore m_accounts;
    // Asked to stop when the core stops: reaches every synchronisation, whichever thread runs it.
    std::stop_source m_ending;
    // The thread owners come last, so they are destroyed (and joined) first.
    SyncScheduler m_sync_scheduler;
    PeriodicSync m_periodic_sync;
    ThreadGroup m_workers;
};

// What the selection watcher borrows from the core; `post_to_main` is the backend's.
WatcherSetup watcher_setup(HostCore& core, PostToMain post_to_main);

}  // namespace marlowen
