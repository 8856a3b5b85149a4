/*
 * Implements the desktop services over GTK and GIO: it puts text on the CLIPBOARD selection, opens
 * addresses with their default handler, and hands autostart to the held XdgAutostart.
 */
#include "platform/linux/gtk_desktop.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string>

#include "watcher/selection_watcher.hpp"

namespace marlowen {

std::expected<void, std::string> GtkDesktop::write_clipboard(std::string_view text) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (clipboard == nullptr) return std::unexpected(std::string("the clipboard is not available"));
    // The view need not end in a NUL, so the copy goes out with its explicit length.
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
    // The error text is dropped; callers learn only whether the launch succeeded.
    if (error != nullptr) g_error_free(error);
    return opened;
}

bool GtkDesktop::set_autostart(bool on) {
    return on ? m_autostart.enable() : m_autostart.disable();
}

std::optional<bool> GtkDesktop::autostart_enabled() { return m_autostart.enabled(); }

}  // namespace marlowen
