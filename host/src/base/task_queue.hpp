#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace marlowen {

// Tasks handed to one thread from any thread, run there in the order they were posted. The
// owner is woken once for each batch: by the first post after it last ran the queue, and again
// by a later post when that wake failed, so that a lost wake never strands the queue. A task's
// exception is swallowed here, so that none unwinds through an event loop.
class TaskQueue {
  public:
    using Task = std::function<void()>;

    // `wake` is called on the posting thread, without the queue's lock held; false when the
    // owner could not be told.
    explicit TaskQueue(std::function<bool()> wake) : m_wake(std::move(wake)) {}

    void post(Task task);
    // Runs every task posted before the call, and those that they post meanwhile are left for
    // the next wake. Call it on the owning thread only.
    void run_pending();

  private:
    std::function<bool()> m_wake;
    std::mutex m_mutex;
    std::deque<Task> m_tasks;  // guarded by m_mutex
    bool m_woken = false;      // guarded by m_mutex: a wake is on its way
};

}  // namespace marlowen
