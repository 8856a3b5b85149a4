#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/shell.hpp"

namespace marlowen {

// The host's shared state. Each item has its own mutex, held only to copy or replace the item,
// never while another is held.
class AppState {
  public:
    explicit AppState(Json settings) : m_settings(std::move(settings)) {}

    Json settings() const;
    // Returns the generation of the new value: later replacements have larger generations,
    // which lets the settings file follow the newest value when saves race.
    std::uint64_t replace_settings(Json value);

    // The value with the generation it was stored at.
    struct Snapshot {
        Json value;
        std::uint64_t generation;
    };
    Snapshot settings_snapshot() const;
    std::uint64_t settings_generation() const;
    // Replaces the value only while it is still the one of `seen_generation`: a value stored
    // since then wins. The new generation, or nothing when the value was left alone.
    std::optional<std::uint64_t> replace_settings_if(std::uint64_t seen_generation, Json value);

    // The user's "inBrowsers" setting: selections made in browsers count only when it is true.
    bool browsers_allowed() const;

    // True while the card window shows anything, the pill or the whole card.
    bool card_shown() const;
    // True while it shows the whole card.
    bool card_open() const;
    void set_card_shown(bool shown, bool pill = false);
    // The window that had the keyboard before the card took it: where it goes back when the
    // card is hidden. Taking it forgets it.
    void set_keyboard_return(SystemWindow window);
    std::optional<SystemWindow> take_keyboard_return();

  private:
    mutable std::mutex m_settings_mutex;
    Json m_settings;
    std::uint64_t m_settings_generation = 0;

    mutable std::mutex m_card_shown_mutex;
    bool m_card_shown = false;
    bool m_card_pill = false;
    std::optional<SystemWindow> m_keyboard_return;
};

enum class PopupPage { Main, Settings };

// The view the popup shows; the popup's page asks for it when it loads.
class PopupView {
  public:
    PopupPage get() const;
    void set(PopupPage page);

  private:
    mutable std::mutex m_mutex;
    PopupPage m_page = PopupPage::Main;
};

// "settings" exactly selects the settings view; any other text the main view.
PopupPage popup_page_for(std::string_view view);
std::string_view popup_page_name(PopupPage page);

}  // namespace marlowen
