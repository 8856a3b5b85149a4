/*
 * m_woken limits wakes to one per batch, and run_pending clears it when it takes the batch.
 */
#include "base/task_queue.hpp"

#include <utility>

namespace marlowen {

void TaskQueue::post(Task task) {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        wake = !m_woken;
        m_woken = true;
    }
    // If the wake fails or none was given, the flag is cleared so that the next post tries again.
    if (wake && !(m_wake && m_wake())) {
        std::lock_guard lock(m_mutex);
        m_woken = false;
    }
}

void TaskQueue::run_pending() {
    // Swapping under the lock lets the tasks run unlocked, so a task can post without deadlocking.
    std::deque<Task> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_tasks);
        m_woken = false;
    }
    for (Task& task : batch) {
        try {
            if (task) task();
        } catch (...) {
            // Swallowed: the loop that runs the queue must go on.
        }
    }
}

}  // namespace marlowen
