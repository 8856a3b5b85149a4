/*
 * A numbered mailbox between the asking thread and the connection's thread: ask files a request,
 * take hands it over once, answer stores text tagged with its number, and wait returns the text
 * only when the tags match. lost ends every path at once.
 */
#include "watcher/forced_read.hpp"

#include <utility>

namespace marlowen {

std::optional<std::uint64_t> ForcedRead::ask(ReadWhich which) {
    std::lock_guard lock(m_mutex);
    if (m_lost) return std::nullopt;
    // Clearing the stored answer keeps anything left from an earlier ask from satisfying this one.
    m_pending = Asked{++m_last, which};
    m_answer_for = 0;
    m_answer.reset();
    return m_last;
}

ForcedRead::Result ForcedRead::wait(std::uint64_t number, std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    // Also wakes when a newer ask replaced this one, so an outdated waiter returns TimedOut at
    // once instead of sleeping out its time.
    const bool ended = m_answered.wait_for(
        lock, wait, [&] { return m_lost || m_answer_for == number || m_last != number; });
    if (ended && m_answer_for == number) {
        m_answer_for = 0;
        return Result{Outcome::Answered, std::move(m_answer)};
    }
    if (m_pending && m_pending->number == number) m_pending.reset();
    return Result{m_lost ? Outcome::Lost : Outcome::TimedOut, std::nullopt};
}

std::optional<ForcedRead::Asked> ForcedRead::take() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_pending, std::nullopt);
}

void ForcedRead::answer(std::uint64_t number, std::optional<std::string> text) {
    {
        std::lock_guard lock(m_mutex);
        if (m_lost || number != m_last) return;
        m_answer_for = number;
        m_answer = std::move(text);
    }
    m_answered.notify_all();
}

void ForcedRead::lost() {
    {
        std::lock_guard lock(m_mutex);
        m_lost = true;
        m_pending.reset();
    }
    m_answered.notify_all();
}

bool ForcedRead::is_lost() const {
    std::lock_guard lock(m_mutex);
    return m_lost;
}

}  // namespace marlowen
