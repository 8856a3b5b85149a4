#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "app/desktop_base.hpp"

namespace marlowen {

// Start at login as the desktop sees it; the Run-key facility supplies both. Either may be empty:
// then turning it on or off fails and its state is unknown.
struct AutostartControl {
    std::function<bool(bool on)> set;
    std::function<std::optional<bool>()> enabled;
};

// The desktop services on Win32: the clipboard, the default browser through the shell, start at
// login, and the selection watcher once it exists.
class Win32Desktop final : public DesktopBase {
  public:
    // The clipboard's text is owned by `clipboard_owner`, a window of the main thread: the
    // system refuses text whose owner is no window, and tells the owner when another program
    // replaces it.
    Win32Desktop(HWND clipboard_owner, AutostartControl autostart)
        : m_clipboard_owner(clipboard_owner), m_autostart(std::move(autostart)) {}

    std::expected<void, std::string> write_clipboard(std::string_view text) override;
    // Web addresses only (http and https): the shell would run a program or open a file for
    // anything else.
    bool open_url(std::string_view url) override;
    bool set_autostart(bool on) override;
    std::optional<bool> autostart_enabled() override;

  private:
    HWND m_clipboard_owner;
    AutostartControl m_autostart;
};

// True for an absolute http or https address with a host and nothing that a shell would read
// as more than one argument.
bool is_web_address(std::string_view url);

}  // namespace marlowen
