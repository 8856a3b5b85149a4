/*
 * Queues capture requests under a mutex, accepting them only between open() and close(). close()
 * is final: it empties the queue and wakes every waiting receive(), which then returns nothing.
 */
#include "watcher/capture_channel.hpp"

namespace marlowen {

void CaptureChannel::open() {
    std::lock_guard lock(m_mutex);
    if (m_phase == Phase::NotOpen) m_phase = Phase::Open;
}

void CaptureChannel::close() {
    std::deque<CaptureRequest> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_phase = Phase::Closed;
        // The dropped requests are swapped out under the lock and destroyed after it is released.
        dropped.swap(m_queue);
    }
    m_arrived.notify_all();
}

void CaptureChannel::send(CaptureRequest request) {
    {
        std::lock_guard lock(m_mutex);
        // Sends before open() or after close() are dropped.
        if (m_phase != Phase::Open) return;
        m_queue.push_back(std::move(request));
    }
    m_arrived.notify_one();
}

std::optional<CaptureRequest> CaptureChannel::receive() {
    std::unique_lock lock(m_mutex);
    m_arrived.wait(lock, [&] { return m_phase == Phase::Closed || !m_queue.empty(); });
    if (m_phase == Phase::Closed) return std::nullopt;
    CaptureRequest request = std::move(m_queue.front());
    m_queue.pop_front();
    return request;
}

}  // namespace marlowen
