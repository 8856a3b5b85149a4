#pragma once

#include "app/desktop_base.hpp"
#include "platform/linux/desktop_helpers/portal_shortcut.hpp"
#include "platform/linux/posix/xdg_autostart.hpp"
#include "watcher/desktop_sources.hpp"

namespace marlowen {

class Files;
class GnomeShellHelper;
class ProgramBusName;

// The desktop services on GTK and XDG: the CLIPBOARD selection, the default URI handler, the
// autostart entry, and the selection watcher once it exists.
class GtkDesktop final : public DesktopBase {
  public:
    // What the desktop is, for the settings, and the helper it needs, if any.
    struct Session {
        SessionKind kind = SessionKind::X11;
        GnomeShellHelper* gnome = nullptr;
        const PortalShortcut* portal = nullptr;  // the shortcut through the desktop portal
        // The program's name on the session bus, where a desktop helper needs it.
        const ProgramBusName* bus_name = nullptr;
        Files* files = nullptr;
        std::filesystem::path executable;
    };

    GtkDesktop(XdgAutostart autostart, Session session)
        : m_autostart(std::move(autostart)), m_session(std::move(session)) {}

    std::expected<void, std::string> write_clipboard(std::string_view text) override;
    bool open_url(std::string_view url) override;
    bool set_autostart(bool on) override;
    std::optional<bool> autostart_enabled() override;
    Json desktop_status() override;
    std::expected<void, std::string> install_desktop_helper() override;

  private:
    // How Alt+Shift+E reaches the program here, as the pages know it.
    const char* shortcut_way() const;

    XdgAutostart m_autostart;
    Session m_session;
};

}  // namespace marlowen
