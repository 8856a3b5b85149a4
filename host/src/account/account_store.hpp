#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

#include "account/account.hpp"

namespace marlowen {

class Files;
class Shell;

// account.json, beside settings.json. No file means signed out; every question reads the file
// afresh, so there is no signed-in state anywhere else.
class AccountStore {
  public:
    using Guard = std::unique_lock<std::mutex>;

    AccountStore(Files& files, std::optional<std::filesystem::path> file)
        : m_files(files), m_file(std::move(file)) {}

    // The account lock: every read-modify-write of account.json holds it. A synchronisation
    // holds it across its network requests, so the main thread must never wait for it.
    Guard lock();

    // A fresh read without the lock: nothing when the file is missing, unreadable or invalid.
    std::optional<Account> load() const;

    // A fresh read for a read-modify-write under the lock. A local settings change that was
    // noted but not yet written is folded into local_changed_at, so that a synchronisation that
    // takes the lock first still sees the change as local.
    std::optional<Account> load_for_update(const Guard& guard) const;

    // With an account: create the folder and replace the file, readable by its owner only.
    // With nothing: delete the file, or the file a link in its place leads to. Failures are
    // ignored; the previous file stays in force.
    void save(const Guard& guard, const std::optional<Account>& account);

    // At start-up, before anything writes the file: removes the temporary files of writes that
    // a killed program left behind, which may hold a token.
    void remove_leftovers();

    // Called by set_settings while signed in, before the change mark is written.
    void note_local_change(std::uint64_t unix_ms);

  private:
    Files& m_files;
    std::optional<std::filesystem::path> m_file;
    std::mutex m_lock;
    std::atomic<std::uint64_t> m_pending_change_at{0};
};

// Loads the account and sends its status object to every window as the `account` event.
void announce_account(const AccountStore& store, Shell& shell);

}  // namespace marlowen
