#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>

#include "base/thread_group.hpp"

namespace marlowen {

class AccountStore;
class Clock;

// Runs one synchronisation with the account service; it arrives with the sign-in code.
using Synchronise = std::function<void(std::stop_token)>;

inline constexpr std::chrono::milliseconds kSyncAfterChange{800};
inline constexpr std::chrono::seconds kSyncPeriod{1800};

// Marks a local settings change in account.json and synchronises shortly after it. Each change
// made while signed in gets its own one-shot thread; nothing merges changes that come close
// together.
class SyncScheduler {
  public:
    SyncScheduler(AccountStore& accounts, Clock& clock, Synchronise synchronise)
        : m_accounts(accounts), m_clock(clock), m_synchronise(std::move(synchronise)) {}

    // Called on the main thread after the new settings were stored, saved and broadcast.
    // Signed out, nothing is touched and no thread starts. The account lock is never taken
    // here: a synchronisation holds it across network requests, and the event loop must not
    // wait for that. The thread takes the lock, reloads the account, stamps local_changed_at
    // with the time of the change, saves, releases, sleeps and synchronises.
    void settings_changed();

    // Joins the one-shot threads: a sleeping thread ends without synchronising.
    void stop();

    // How many one-shot threads were started so far.
    std::size_t threads_started() const { return m_threads_started.load(); }

  private:
    void mark_and_synchronise(std::uint64_t changed_at, std::stop_token stop);

    AccountStore& m_accounts;
    Clock& m_clock;
    Synchronise m_synchronise;
    std::atomic<std::size_t> m_threads_started{0};
    ThreadGroup m_threads;
};

// The synchronisation thread started at start-up: once at once, then every 30 minutes, until
// stopped.
class PeriodicSync {
  public:
    PeriodicSync(Clock& clock, Synchronise synchronise)
        : m_clock(clock), m_synchronise(std::move(synchronise)) {}

    bool start();
    void stop();

  private:
    Clock& m_clock;
    Synchronise m_synchronise;
    ThreadGroup m_thread;
};

}  // namespace marlowen
