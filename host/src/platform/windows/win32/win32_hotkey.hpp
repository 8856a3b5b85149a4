#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/tray_menu.hpp"
#include "platform/windows/win32/win32_hidden_window.hpp"

namespace marlowen {

// Alt+Shift+E, system-wide, through RegisterHotKey on a hidden window of the thread that calls
// `register_shortcut`, whose message loop then delivers the presses.
class Win32Hotkey {
  public:
    Win32Hotkey() = default;
    ~Win32Hotkey();
    Win32Hotkey(const Win32Hotkey&) = delete;
    Win32Hotkey& operator=(const Win32Hotkey&) = delete;

    // Calls `on_press` once for each press: a held key's repeats are not reported. False, and
    // nothing registered, when another program holds the combination; the program runs on
    // without the shortcut and says nothing.
    bool register_shortcut(std::function<void()> on_press);

    HWND window() const { return m_window ? m_window->handle() : nullptr; }

  private:
    std::optional<LRESULT> handle(UINT message);

    std::unique_ptr<Win32HiddenWindow> m_window;
    std::function<void()> m_on_press;
    UINT m_virtual_key = 0;
    ShortcutKey m_key;
    bool m_registered = false;
};

// The virtual key on E's physical place in the thread's keyboard layout; 'E' when the layout
// has none there.
UINT shortcut_virtual_key();

}  // namespace marlowen
