#pragma once

#include "app/desktop_base.hpp"
#include "platform/linux/xdg_autostart.hpp"

namespace marlowen {

// The desktop services on GTK and XDG: the CLIPBOARD selection, the default URI handler, the
// autostart entry, and the selection watcher once it exists.
class GtkDesktop final : public DesktopBase {
  public:
    explicit GtkDesktop(XdgAutostart autostart) : m_autostart(std::move(autostart)) {}

    std::expected<void, std::string> write_clipboard(std::string_view text) override;
    bool open_url(std::string_view url) override;
    bool set_autostart(bool on) override;
    std::optional<bool> autostart_enabled() override;

  private:
    XdgAutostart m_autostart;
};

}  // namespace marlowen
