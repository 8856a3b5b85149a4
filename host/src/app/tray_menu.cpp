/*
 * Turns tray menu choices and icon clicks into core actions, and tracks whether the shortcut key
 * is held, so that auto-repeated presses are not taken as new ones.
 */
#include "app/tray_menu.hpp"

#include "app/host_core.hpp"
#include "app/identity.hpp"
#include "base/shell.hpp"

namespace marlowen {

void tray_menu_selected(HostCore& core, std::string_view id) {
    if (id == "open") {
        core.open_popup("main", std::nullopt);
    } else if (id == "settings") {
        core.open_popup("settings", std::nullopt);
    } else if (id == "welcome") {
        core.show_welcome();
    } else if (id == "quit") {
        core.shell().exit(0);
    }
}

void tray_icon_clicked(HostCore& core, const Rect& icon) {
    Shell& shell = core.shell();
    if (!shell.window_exists(kPopupLabel)) return;
    // A visibility that cannot be told counts as hidden, so the click still opens the popup.
    if (shell.is_visible(kPopupLabel).value_or(false)) {
        shell.hide(kPopupLabel);
        return;
    }
    core.open_popup("main", icon);
}

// Returns whether the key was up before this press: repeats give false while m_down stays set,
// until release() clears it.
bool ShortcutKey::press() {
    const bool starts = !m_down;
    m_down = true;
    return starts;
}

void ShortcutKey::release() { m_down = false; }

}  // namespace marlowen
