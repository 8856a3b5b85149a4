#pragma once

#include <functional>

#include "platform/linux/desktop_helpers/portal_shortcut.hpp"

namespace marlowen {

class GnomeShellHelper;

// Under GNOME's Wayland session: where the desktop portal did not bind the card's shortcut
// (GNOME 47 and older have no global shortcuts there; on later ones the user may decline), the
// GNOME Shell helper holds the key, and `pressed` runs when it fires. Asked only then: a key the
// portal bound as well would open the card twice.
void shortcut_settled(PortalShortcut::State state, GnomeShellHelper& gnome,
                      std::function<void()> pressed);

}  // namespace marlowen
