#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace marlowen {

// Owns the short-lived threads the host starts. Each thread runs one body and ends; finished
// threads are joined at the next spawn. Destruction asks every body to stop (a body watches the
// stop token, for instance through Clock::sleep_for) and joins them all, so no thread outlives
// the objects it works on.
class ThreadGroup {
  public:
    ThreadGroup() = default;
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;
    ~ThreadGroup();

    // False when the system could not start a thread (the body then never runs) or the group
    // is stopping. An exception that escapes a body is swallowed on its thread.
    bool spawn(std::function<void(std::stop_token)> body);

    void stop_and_join();

  private:
    struct Worker {
        std::shared_ptr<std::atomic<bool>> finished;
        std::jthread thread;
    };

    void join_finished();

    std::mutex m_mutex;
    std::list<Worker> m_workers;
    bool m_stopping = false;
};

}  // namespace marlowen
