#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>

#include "base/thread_group.hpp"

namespace marlowen {

class AccountStore;
class Clock;

// Runs one synchronisation with the account service; it arrives with the sign-in code.
using Synchronise = std::function<void(std::stop_token)>;

inline constexpr std::chrono::milliseconds kSyncAfterChange{800};
inline constexpr std::chrono::seconds kSyncPeriod{1800};

// Marks a local settings change in account.json and synchronises shortly after it. Changes that
// come close together share one pending synchronisation: at most one thread waits to begin a
// run, and that run reads the settings when it begins, so it carries the newest of them. A
// change made once the run has begun gets a run of its own.
class SyncScheduler {
  public:
    SyncScheduler(AccountStore& accounts, Clock& clock, Synchronise synchronise)
        : m_accounts(accounts), m_clock(clock), m_synchronise(std::move(synchronise)) {}

    // Called on the main thread after the new settings were stored, saved and broadcast.
    // Signed out, nothing is touched and no thread starts. The account lock is never taken
    // here: a synchronisation holds it across network requests, and the event loop must not
    // wait for that. With no synchronisation pending, a thread starts that takes the lock,
    // reloads the account, stamps local_changed_at with the newest change, saves, releases,
    // sleeps and synchronises.
    void settings_changed();

    // Joins the thread: a sleeping one ends without synchronising.
    void stop();

    // How many one-shot threads were started so far.
    std::size_t threads_started() const { return m_threads_started.load(); }

  private:
    void mark_and_synchronise(std::stop_token stop);
    void end_pending();

    AccountStore& m_accounts;
    Clock& m_clock;
    Synchronise m_synchronise;
    std::atomic<std::size_t> m_threads_started{0};
    // True from a thread's start until its run begins (or it ends without one).
    std::mutex m_pending_mutex;
    bool m_pending = false;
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
