#include "account/sync_scheduler.hpp"

#include "account/account_store.hpp"
#include "base/clock.hpp"

namespace marlowen {

void SyncScheduler::settings_changed() {
    if (!m_accounts.load()) return;
    const std::uint64_t changed_at = unix_millis(m_clock.now());
    m_accounts.note_local_change(changed_at);
    const bool started = m_threads.spawn(
        [this, changed_at](std::stop_token stop) { mark_and_synchronise(changed_at, stop); });
    if (started) ++m_threads_started;
}

void SyncScheduler::stop() { m_threads.stop_and_join(); }

void SyncScheduler::mark_and_synchronise(std::uint64_t changed_at, std::stop_token stop) {
    {
        auto guard = m_accounts.lock();
        auto account = m_accounts.load_for_update(guard);
        // Signed out in the meantime: there is nothing to mark and nothing to synchronise.
        if (!account) return;
        if (account->local_changed_at < changed_at) account->local_changed_at = changed_at;
        m_accounts.save(guard, account);
    }
    if (!m_clock.sleep_for(kSyncAfterChange, stop)) return;
    m_synchronise(stop);
}

bool PeriodicSync::start() {
    return m_thread.spawn([this](std::stop_token stop) {
        do {
            m_synchronise(stop);
        } while (m_clock.sleep_for(kSyncPeriod, stop));
    });
}

void PeriodicSync::stop() { m_thread.stop_and_join(); }

}  // namespace marlowen
