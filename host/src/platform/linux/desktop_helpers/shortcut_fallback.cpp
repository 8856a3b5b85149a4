#include "platform/linux/desktop_helpers/shortcut_fallback.hpp"

#include <glib.h>

#include <utility>

#include "platform/linux/desktop_helpers/gnome_shell_helper.hpp"

namespace marlowen {
namespace {

// The portal may wait on the user's answer to the desktop's dialog for as long as they take; a
// look every so often costs nothing and the key is rarely pressed in the first moment.
constexpr guint kLookEveryMs = 200;

struct Waiting {
    const PortalShortcut* portal;
    std::function<void(PortalShortcut::State)> settled;
};

}  // namespace

void when_portal_settles(const PortalShortcut& portal,
                         std::function<void(PortalShortcut::State)> settled) {
    auto look = [](gpointer data) -> gboolean {
        auto* waiting = static_cast<Waiting*>(data);
        const PortalShortcut::State state = waiting->portal->state();
        if (state == PortalShortcut::State::Asking) return G_SOURCE_CONTINUE;
        waiting->settled(state);
        return G_SOURCE_REMOVE;
    };
    auto* waiting = new Waiting{&portal, std::move(settled)};
    // Settled already (no session bus): at once, from the loop, as any other answer comes.
    g_timeout_add_full(G_PRIORITY_DEFAULT,
                       portal.state() == PortalShortcut::State::Asking ? kLookEveryMs : 0, look,
                       waiting, [](gpointer data) { delete static_cast<Waiting*>(data); });
}

void shortcut_settled(PortalShortcut::State state, GnomeShellHelper& gnome,
                      std::function<void()> pressed) {
    if (state == PortalShortcut::State::Unavailable || state == PortalShortcut::State::Refused) {
        gnome.grab_shortcut(std::move(pressed));
    }
}

}  // namespace marlowen
