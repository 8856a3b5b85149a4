#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace marlowen::testing {

// Records the clock's time at each call of a body that runs on another thread.
class CallRecorder {
  public:
    void record(std::chrono::system_clock::time_point at) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(at);
        m_changed.notify_all();
    }

    // Waits (in real time, bounded) until at least this many calls were made.
    bool wait_for(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return m_calls.size() >= count; });
    }

    std::vector<std::chrono::system_clock::time_point> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::chrono::system_clock::time_point> m_calls;
};

}  // namespace marlowen::testing
