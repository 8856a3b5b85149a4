/*
 * Each change of the PRIMARY selection bumps a generation and, once watched and non-empty, sets a
 * deadline. settled() hands that generation out once, at or after the deadline.
 */
#include "watcher/selection_settle.hpp"

namespace marlowen {

std::optional<SelectionSettle::Time> SelectionSettle::changed(Time now, bool has_content) {
    ++m_generation;
    if (!m_watching || !has_content) {
        m_deadline.reset();
        return std::nullopt;
    }
    m_deadline = now + m_settle_time;
    return m_deadline;
}

std::optional<std::uint64_t> SelectionSettle::settled(Time now) {
    if (!m_deadline || now < *m_deadline) return std::nullopt;
    m_deadline.reset();
    return m_generation;
}

}  // namespace marlowen
