#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace marlowen {

// Tasks handed to one thread from any thread, run there in the order they were posted. The
// owner is woken once each time the queue turns from empty to not empty; it then runs what is
// pending. A task's exception is swallowed here, so that none unwinds through an event loop.
class TaskQueue {
  public:
    using Task = std::function<void()>;

    // `wake` is called on the posting thread, without the queue's lock held.
    explicit TaskQueue(std::function<void()> wake) : m_wake(std::move(wake)) {}

    void post(Task task);
    // Runs every task posted before the call, and those that they post meanwhile are left for
    // the next wake. Call it on the owning thread only.
    void run_pending();

  private:
    std::function<void()> m_wake;
    std::mutex m_mutex;
    std::deque<Task> m_tasks;  // guarded by m_mutex
};

}  // namespace marlowen
