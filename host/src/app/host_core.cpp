#include "app/host_core.hpp"

#include "app/card_window.hpp"
#include "app/identity.hpp"
#include "app/log_file.hpp"
#include "app/popup_window.hpp"
#include "base/desktop.hpp"
#include "base/files.hpp"
#include "base/shell.hpp"

namespace marlowen {
namespace {

bool is_first_run(Files& files, const DataPaths& paths) {
    return !paths.settings_file || !files.size(*paths.settings_file);
}

}  // namespace

HostCore::HostCore(Platform platform, AccountWork account_work)
    : m_platform(platform),
      m_account_work(std::move(account_work)),
      m_paths(DataPaths::from(platform.shell)),
      m_first_run(is_first_run(platform.files, m_paths)),
      m_settings_store(platform.files, m_paths.settings_file),
      m_state(m_settings_store.load()),
      m_accounts(platform.files, m_paths.account_file),
      m_sync_scheduler(m_accounts, platform.clock,
                       [this](std::stop_token stop) { synchronise(stop); }),
      m_periodic_sync(platform.clock, [this](std::stop_token stop) { synchronise(stop); }) {
    // This instance is the only one from here on, and nothing has written the file yet.
    m_accounts.remove_leftovers();
    m_platform.shell.set_close_handler([this](std::string_view label) {
        if (label != kCardLabel) return false;
        dismiss_card(shell(), m_state);
        return true;
    });
}

HostCore::~HostCore() {
    m_platform.shell.set_close_handler(nullptr);
    stop();
}

WatcherSetup watcher_setup(HostCore& core, PostToMain post_to_main) {
    return WatcherSetup{
        .shell = core.shell(),
        .clock = core.clock(),
        .browsers_allowed = [&core] { return core.state().browsers_allowed(); },
        .card_shown = [&core] { return core.state().card_shown(); },
        .dismiss_card = [&core] { dismiss_card(core.shell(), core.state()); },
        .post_to_main = std::move(post_to_main),
        .log = [&core](std::string_view message) { core.write_log_line(message); },
    };
}

void HostCore::stop() {
    // Every synchronisation hears of the end at once: one that waits for the account lock would
    // otherwise wait out another's network request before its own stop is even asked for.
    m_ending.request_stop();
    m_workers.stop_and_join();
    m_periodic_sync.stop();
    m_sync_scheduler.stop();
}

void HostCore::finish_first_run() {
    // Generation 0: should a synchronisation have written settings already, they stay.
    m_settings_store.save(Json::object(), 0);
    show_welcome();
}

void HostCore::write_start_line() {
    marlowen::write_start_line(m_platform.files, m_paths.log_dir, m_platform.clock);
}

void HostCore::write_log_line(std::string_view message) {
    marlowen::write_log_line(m_platform.files, m_paths.log_dir, m_platform.clock, message);
}

bool HostCore::start_periodic_sync() { return m_periodic_sync.start(); }

void HostCore::set_settings(Json value) {
    const std::uint64_t generation = m_state.replace_settings(value);
    m_settings_store.save(value, generation);
    m_platform.shell.emit_all("settings", value);
    m_sync_scheduler.settings_changed();
}

std::optional<std::uint64_t> HostCore::apply_synced_settings(const Json& merged,
                                                             std::uint64_t seen_generation) {
    // The service's record is laid over ours: one this program could not read back at the next
    // start is not taken, and ours stays (to be sent up again by the next run).
    if (!settings_acceptable(merged)) return std::nullopt;
    const auto stored = m_state.replace_settings_if(seen_generation, merged);
    if (!stored) return std::nullopt;
    std::uint64_t generation = *stored;
    m_settings_store.save(merged, generation);
    m_platform.shell.emit_all("settings", merged);
    // set_settings on the main thread may have stored a newer value and broadcast it before the
    // broadcast above: the windows must end on the newest value, as memory and the file do. A
    // value stored after the check below is broadcast by its own setter, after this one.
    for (auto current = m_state.settings_snapshot(); current.generation != generation;
         current = m_state.settings_snapshot()) {
        m_platform.shell.emit_all("settings", current.value);
        generation = current.generation;
    }
    return stored;
}

void HostCore::global_shortcut(const std::function<void()>& capture) {
    if (m_state.card_open()) {
        card_keyboard(m_platform.shell, m_state);
        return;
    }
    if (capture) capture();
}

void HostCore::open_popup(std::string_view view, const std::optional<Rect>& tray) {
    marlowen::open_popup(m_platform.shell, m_popup_view, view, tray);
}

void HostCore::show_welcome() { marlowen::show_welcome(m_platform.shell); }

AccountHost::SettingsSnapshot HostCore::settings_snapshot() {
    auto snapshot = m_state.settings_snapshot();
    return {std::move(snapshot.value), snapshot.generation};
}

void HostCore::announce_account() { marlowen::announce_account(m_accounts, shell()); }

bool HostCore::open_url(std::string_view url) { return desktop().open_url(url); }

void HostCore::synchronise(std::stop_token stop) {
    if (!m_account_work.synchronise) return;
    std::stop_source either;
    const std::stop_callback on_caller(stop, [&either] { either.request_stop(); });
    const std::stop_callback on_end(m_ending.get_token(), [&either] { either.request_stop(); });
    m_account_work.synchronise(*this, either.get_token());
}

CommandResult HostCore::sign_in(std::stop_token stop) {
    if (!m_account_work.sign_in) return std::unexpected(std::string("Sign-in is not available."));
    return m_account_work.sign_in(*this, stop);
}

CommandResult HostCore::sign_out(std::stop_token stop) {
    if (!m_account_work.sign_out) return std::unexpected(std::string("Sign-out is not available."));
    return m_account_work.sign_out(*this, stop);
}

void HostCore::run_on_worker(WorkerHandler handler, std::string_view command, Reply reply) {
    auto shared_reply = std::make_shared<Reply>(std::move(reply));
    const bool started = m_workers.spawn([this, handler, shared_reply](std::stop_token stop) {
        CommandResult result;
        try {
            result = handler(*this, stop);
        } catch (...) {
            result = std::unexpected(std::string("the command failed"));
        }
        (*shared_reply)(std::move(result));
    });
    if (!started) {
        (*shared_reply)(std::unexpected("unable to start `" + std::string(command) + "`"));
    }
}

}  // namespace marlowen
