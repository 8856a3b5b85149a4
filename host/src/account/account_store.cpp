/*
 * Reads and writes account.json through Files. A mutex serialises read-modify-write, and an atomic
 * holds the latest noted local settings change. Callers take lock() and pass the guard to
 * load_for_update and save. note_local_change raises the atomic without the lock, load_for_update
 * folds it into local_changed_at, and a save of nothing clears it.
 */
#include "account/account_store.hpp"

#include <cassert>

#include "base/files.hpp"
#include "base/shell.hpp"

namespace marlowen {

AccountStore::Guard AccountStore::lock() { return Guard(m_lock); }

std::optional<Account> AccountStore::load() const {
    if (!m_file) return std::nullopt;
    const auto bytes = m_files.read(*m_file);
    if (!bytes) return std::nullopt;
    return parse_account(*bytes);
}

std::optional<Account> AccountStore::load_for_update(const Guard& guard) const {
    // Checks in debug builds that the guard holds this store's own mutex.
    assert(guard.owns_lock() && guard.mutex() == &m_lock);
    (void)guard;
    auto account = load();
    if (account) {
        const std::uint64_t pending = m_pending_change_at.load();
        // Keeps the later time: with 1000 in the file and 1500 pending, the record gets 1500; with
        // 900 pending it keeps 1000.
        if (pending > account->local_changed_at) account->local_changed_at = pending;
    }
    return account;
}

void AccountStore::save(const Guard& guard, const std::optional<Account>& account) {
    assert(guard.owns_lock() && guard.mutex() == &m_lock);
    (void)guard;
    if (!m_file) return;
    if (!account) {
        // A later sign-in starts with no local change of its own.
        m_pending_change_at.store(0);
        m_files.remove(*m_file);
        return;
    }
    // The folder may not exist yet on the first save after a sign-in.
    m_files.create_directories(m_file->parent_path());
    m_files.replace(*m_file, serialise_account(*account), FileAccess::OwnerOnly);
}

void AccountStore::remove_leftovers() {
    if (m_file) m_files.remove_leftovers(*m_file);
}

void AccountStore::note_local_change(std::uint64_t unix_ms) {
    std::uint64_t seen = m_pending_change_at.load();
    // Only ever raises the value. A failed exchange reloads `seen`, so the loop ends once another
    // thread has stored an equal or later time, or after a spurious failure is retried.
    while (seen < unix_ms && !m_pending_change_at.compare_exchange_weak(seen, unix_ms)) {
    }
}

void announce_account(const AccountStore& store, Shell& shell) {
    shell.emit_all("account", account_status(store.load()));
}

}  // namespace marlowen
