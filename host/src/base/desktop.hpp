#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace marlowen {

// The desktop facilities that page scripts reach only through the host's commands.
class Desktop {
  public:
    virtual ~Desktop() = default;
    // Plain text, replacing what is there; the facility's own error text on failure.
    virtual std::expected<void, std::string> write_clipboard(std::string_view text) = 0;
    // In the default browser, without a shell in between.
    virtual bool open_url(std::string_view url) = 0;
    virtual bool set_autostart(bool on) = 0;
    // Nothing when the facility cannot tell.
    virtual std::optional<bool> autostart_enabled() = 0;
    // Starts the selection watcher; does nothing once it runs.
    virtual void start_watcher() = 0;
    // What the settings tell the user about this desktop, as a JSON object: "session" names it,
    // "shortcut" says whether the program's shortcut works everywhere ("global") or has to be
    // bound to "cardCommand" in the desktop's settings ("command"), and "helper" is the state
    // of a helper the desktop needs. Empty where there is nothing to tell.
    virtual Json desktop_status() { return Json::object(); }
    // Installs the helper "helper" names; the reason on failure.
    virtual std::expected<void, std::string> install_desktop_helper() {
        return std::unexpected(std::string("this desktop needs no helper"));
    }
};

}  // namespace marlowen
