#include "account/sync_scheduler.hpp"

#include "account/account_store.hpp"
#include "base/clock.hpp"

namespace marlowen {

void SyncScheduler::settings_changed() {
    if (!m_accounts.load()) return;
    m_accounts.note_local_change(unix_millis(m_clock.now()));
    {
        std::lock_guard lock(m_pending_mutex);
        // The pending run has not read the settings yet: it will send this change too.
        if (m_pending) return;
        m_pending = true;
    }
    if (m_threads.spawn([this](std::stop_token stop) { mark_and_synchronise(stop); })) {
        ++m_threads_started;
    } else {
        end_pending();
    }
}

void SyncScheduler::stop() { m_threads.stop_and_join(); }

void SyncScheduler::end_pending() {
    std::lock_guard lock(m_pending_mutex);
    m_pending = false;
}

void SyncScheduler::mark_and_synchronise(std::stop_token stop) {
    {
        auto guard = m_accounts.lock();
        // Carries the newest change noted so far, including those made while this thread
        // waited for the lock.
        auto account = m_accounts.load_for_update(guard);
        if (!account) {
            // Signed out in the meantime: there is nothing to mark and nothing to synchronise.
            guard.unlock();
            end_pending();
            return;
        }
        m_accounts.save(guard, account);
    }
    const bool slept = m_clock.sleep_for(kSyncAfterChange, stop);
    // From here on, a change may come after the run has read the settings; it starts its own.
    end_pending();
    if (slept) m_synchronise(stop);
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
