#include "platform/linux/gtk/gtk_desktop.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string>

#include "platform/linux/desktop_helpers/gnome_shell_helper.hpp"
#include "platform/linux/desktop_helpers/session_bus.hpp"
#include "watcher/selection_watcher.hpp"

namespace marlowen {

std::expected<void, std::string> GtkDesktop::write_clipboard(std::string_view text) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (clipboard == nullptr) return std::unexpected(std::string("the clipboard is not available"));
    const std::string copy(text);
    gtk_clipboard_set_text(clipboard, copy.data(), static_cast<gint>(copy.size()));
    return {};
}

bool GtkDesktop::open_url(std::string_view url) {
    // GIO starts the default handler itself: no shell ever sees the address.
    const std::string address(url);
    GError* error = nullptr;
    const bool opened =
        g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error) != FALSE;
    if (error != nullptr) g_error_free(error);
    return opened;
}

bool GtkDesktop::set_autostart(bool on) {
    return on ? m_autostart.enable() : m_autostart.disable();
}

std::optional<bool> GtkDesktop::autostart_enabled() { return m_autostart.enabled(); }

const char* GtkDesktop::shortcut_way() const {
    // The shortcut is grabbed on the X server: under Wayland it works only while an XWayland
    // window has the focus, so unless the desktop portal bound it or GNOME Shell's helper holds
    // it, the desktop's own key binding has to run the command.
    if (m_session.kind == SessionKind::X11) return "global";
    if (m_session.portal && m_session.portal->state() == PortalShortcut::State::Bound) {
        return "portal";
    }
    if (m_session.gnome && m_session.gnome->shortcut_grabbed()) return "helper";
    return "command";
}

Json GtkDesktop::desktop_status() {
    Json status = Json::object();
    status["session"] = session_name(m_session.kind);
    status["shortcut"] = shortcut_way();
    gchar* found = g_find_program_in_path("marlowen");
    status["cardCommand"] = card_command(m_session.executable, found);
    g_free(found);
    if (m_session.kind == SessionKind::Gnome && m_session.gnome) {
        status["helper"] = GnomeShellHelper::state_name(m_session.gnome->state());
    }
    // Held by another program, the name leaves the desktop helpers unused.
    if (m_session.bus_name) {
        status["busName"] = ProgramBusName::state_name(m_session.bus_name->state());
    }
    return status;
}

std::expected<void, std::string> GtkDesktop::install_desktop_helper() {
    if (m_session.kind != SessionKind::Gnome || !m_session.gnome || !m_session.files) {
        return DesktopBase::install_desktop_helper();
    }
    return m_session.gnome->install(*m_session.files);
}

}  // namespace marlowen
