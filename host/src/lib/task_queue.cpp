#include "lib/task_queue.hpp"

#include <utility>

namespace marlowen {

void TaskQueue::post(Task task) {
    bool was_empty = false;
    {
        std::lock_guard lock(m_mutex);
        was_empty = m_tasks.empty();
        m_tasks.push_back(std::move(task));
    }
    if (was_empty && m_wake) m_wake();
}

void TaskQueue::run_pending() {
    std::deque<Task> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_tasks);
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
