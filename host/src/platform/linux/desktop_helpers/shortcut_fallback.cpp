/*
 * Hands the card's key to GNOME Shell's helper only when the portal settles Unavailable or
 * Refused; Bound and Asking leave it untouched.
 */
#include "platform/linux/desktop_helpers/shortcut_fallback.hpp"

#include <utility>

#include "platform/linux/desktop_helpers/gnome_shell_helper.hpp"

namespace marlowen {

void shortcut_settled(PortalShortcut::State state, GnomeShellHelper& gnome,
                      std::function<void()> pressed) {
    if (state == PortalShortcut::State::Unavailable || state == PortalShortcut::State::Refused) {
        gnome.grab_shortcut(std::move(pressed));
    }
}

}  // namespace marlowen
