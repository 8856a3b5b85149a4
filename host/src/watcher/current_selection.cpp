/*
 * Numbers selection changes and stores one settled reading, all under one mutex, so any thread can
 * bump, compare or read them.
 */
#include "watcher/current_selection.hpp"

namespace marlowen {

std::uint64_t CurrentSelection::changed() {
    std::lock_guard lock(m_mutex);
    return ++m_generation;
}

std::uint64_t CurrentSelection::latest() const {
    std::lock_guard lock(m_mutex);
    return m_generation;
}

bool CurrentSelection::is_current(std::uint64_t generation) const {
    std::lock_guard lock(m_mutex);
    return generation == m_generation;
}

void CurrentSelection::settled(std::uint64_t generation, std::optional<std::string> text) {
    std::lock_guard lock(m_mutex);
    m_settled_generation = generation;
    m_settled_text = std::move(text);
}

std::optional<std::string> CurrentSelection::settled_text(std::uint64_t generation) const {
    std::lock_guard lock(m_mutex);
    // Example: the reading settled for 3, then changed() makes it 4; asking for 3 now gives
    // nothing, and so does asking for 4 until 4 settles.
    if (generation != m_generation || m_settled_generation != generation) return std::nullopt;
    return m_settled_text;
}

}  // namespace marlowen
