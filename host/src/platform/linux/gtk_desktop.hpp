#pragma once

#include "base/desktop.hpp"
#include "platform/linux/xdg_autostart.hpp"

namespace marlowen {

class SelectionWatcher;

// The desktop services on GTK and XDG: the CLIPBOARD selection, the default URI handler, the
// autostart entry, and the selection watcher once it exists.
class GtkDesktop final : public Desktop {
  public:
    explicit GtkDesktop(XdgAutostart autostart) : m_autostart(std::move(autostart)) {}

    // Set once at start-up, before the main loop; nothing until the watcher exists.
    void set_watcher(SelectionWatcher* watcher) { m_watcher = watcher; }
    SelectionWatcher* watcher() const { return m_watcher; }

    std::expected<void, std::string> write_clipboard(std::string_view text) override;
    bool open_url(std::string_view url) override;
    bool set_autostart(bool on) override;
    std::optional<bool> autostart_enabled() override;
    void start_watcher() override;

  private:
    XdgAutostart m_autostart;
    SelectionWatcher* m_watcher = nullptr;
};

}  // namespace marlowen
