#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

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
};

}  // namespace marlowen
