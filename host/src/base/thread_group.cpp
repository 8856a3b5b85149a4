#include "base/thread_group.hpp"

#include <exception>
#include <system_error>

namespace marlowen {

ThreadGroup::~ThreadGroup() { stop_and_join(); }

bool ThreadGroup::spawn(std::function<void(std::stop_token)> body) {
    join_finished();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_mutex);
    if (m_stopping) return false;
    try {
        std::jthread thread([body = std::move(body), finished](std::stop_token stop) {
            try {
                body(stop);
            } catch (...) {
                // No exception crosses a thread; the body's work is simply lost.
            }
            finished->store(true);
        });
        m_workers.push_back({std::move(finished), std::move(thread)});
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ThreadGroup::join_finished() {
    std::list<Worker> done;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            auto next = std::next(it);
            if (it->finished->load()) done.splice(done.end(), m_workers, it);
            it = next;
        }
    }
    // Joined outside the lock; these threads have finished their bodies already.
}

void ThreadGroup::stop_and_join() {
    std::list<Worker> all;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        all.swap(m_workers);
    }
    for (Worker& worker : all) worker.thread.request_stop();
    // jthread joins on destruction, outside the lock.
}

}  // namespace marlowen
