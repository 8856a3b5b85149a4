#pragma once

#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.hpp"
#include "platform/windows/win32/win32_hidden_window.hpp"

namespace marlowen {

class HostCore;

// What the tray reports, on the thread that created it.
struct TrayCallbacks {
    // A menu entry was chosen, by its identifier.
    std::function<void(std::string_view id)> on_menu;
    // The left button was released over the icon, whose rectangle is in physical pixels when the
    // process is aware of each monitor's scale.
    std::function<void(const Rect& icon)> on_click;
};

// The core's tray rules: the menu's actions and the left click's toggle of the popup.
TrayCallbacks core_tray_callbacks(HostCore& core);

// The notification-area icon with its menu. Its hidden window is top-level so that the taskbar's
// restart announcement reaches it; the icon is then added again. Lives on the thread that
// creates it, whose message loop dispatches its events.
class Win32Tray {
  public:
    // Fails when the window, the menu or the icon's image cannot be made. An icon the shell
    // refuses to add is no failure: at login the program may start before the taskbar, which
    // then announces itself and gets the icon.
    static std::expected<std::unique_ptr<Win32Tray>, std::string> create(TrayCallbacks callbacks);

    ~Win32Tray();
    Win32Tray(const Win32Tray&) = delete;
    Win32Tray& operator=(const Win32Tray&) = delete;

    // Whether the shell holds the icon now.
    bool shown() const { return m_shown; }
    HWND window() const { return m_window ? m_window->handle() : nullptr; }
    HMENU menu() const { return m_menu; }
    // The message the shell sends for the icon's mouse and keyboard events.
    static constexpr UINT kCallbackMessage = WM_APP + 1;
    static constexpr UINT kIconId = 1;

  private:
    explicit Win32Tray(TrayCallbacks callbacks) : m_callbacks(std::move(callbacks)) {}

    bool add_icon();
    std::optional<LRESULT> handle(UINT message, WPARAM wparam, LPARAM lparam);
    void icon_event(UINT event, int x, int y);
    void show_menu(int x, int y);
    Rect icon_rect(int x, int y) const;

    TrayCallbacks m_callbacks;
    std::unique_ptr<Win32HiddenWindow> m_window;
    HMENU m_menu = nullptr;
    HICON m_icon = nullptr;
    UINT m_taskbar_created = 0;
    bool m_shown = false;
};

// The icon drawn at `size` pixels square; nothing when the system refuses the bitmap.
HICON create_tray_icon(int size);

}  // namespace marlowen
