/*
 * Keeps state shared across threads behind mutexes: the settings with a generation count that each
 * replacement raises, so a caller holding a snapshot can replace conditionally and learn whether
 * anything changed meanwhile; the card's shown and pill flags with a one-shot keyboard return
 * window; and the popup page.
 */
#include "app/app_state.hpp"

#include <utility>

namespace marlowen {

Json AppState::settings() const {
    std::lock_guard lock(m_settings_mutex);
    return m_settings;
}

bool AppState::browsers_allowed() const {
    std::lock_guard lock(m_settings_mutex);
    if (!m_settings.is_object()) return false;
    const auto member = m_settings.find("inBrowsers");
    // Only a boolean true counts; missing, non-boolean or non-object settings give false.
    return member != m_settings.end() && member->is_boolean() && member->get<bool>();
}

std::uint64_t AppState::replace_settings(Json value) {
    Json old;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_settings_mutex);
        // The old settings are moved out so they are destroyed after the lock is released.
        old = std::exchange(m_settings, std::move(value));
        generation = ++m_settings_generation;
    }
    // `old` is released here, outside the lock.
    return generation;
}

AppState::Snapshot AppState::settings_snapshot() const {
    std::lock_guard lock(m_settings_mutex);
    // Value and generation are read under one lock, so they always belong together.
    return {m_settings, m_settings_generation};
}

std::uint64_t AppState::settings_generation() const {
    std::lock_guard lock(m_settings_mutex);
    return m_settings_generation;
}

std::optional<std::uint64_t> AppState::replace_settings_if(std::uint64_t seen_generation,
                                                           Json value) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_settings_mutex);
        // Someone replaced the settings since the caller's read: with seen 4 and current 5 nothing
        // changes and nothing is returned.
        if (m_settings_generation != seen_generation) return std::nullopt;
        std::swap(m_settings, value);
        generation = ++m_settings_generation;
    }
    // `value` now holds the old settings and is released here, outside the lock.
    return generation;
}

bool AppState::card_shown() const {
    std::lock_guard lock(m_card_shown_mutex);
    return m_card_shown;
}

bool AppState::card_open() const {
    std::lock_guard lock(m_card_shown_mutex);
    // Open means shown as the full card, not as a pill.
    return m_card_shown && !m_card_pill;
}

void AppState::set_card_shown(bool shown, bool pill) {
    std::lock_guard lock(m_card_shown_mutex);
    m_card_shown = shown;
    // Hiding clears the pill flag too.
    m_card_pill = shown && pill;
}

void AppState::set_keyboard_return(SystemWindow window) {
    std::lock_guard lock(m_card_shown_mutex);
    m_keyboard_return = window;
}

std::optional<SystemWindow> AppState::take_keyboard_return() {
    std::lock_guard lock(m_card_shown_mutex);
    // Hands out the stored window once and clears it, so a second call gives nothing.
    return std::exchange(m_keyboard_return, std::nullopt);
}

PopupPage PopupView::get() const {
    std::lock_guard lock(m_mutex);
    return m_page;
}

void PopupView::set(PopupPage page) {
    std::lock_guard lock(m_mutex);
    m_page = page;
}

PopupPage popup_page_for(std::string_view view) {
    // Any name other than "settings", the empty one included, maps to Main.
    return view == "settings" ? PopupPage::Settings : PopupPage::Main;
}

std::string_view popup_page_name(PopupPage page) {
    return page == PopupPage::Settings ? "settings" : "main";
}

}  // namespace marlowen
