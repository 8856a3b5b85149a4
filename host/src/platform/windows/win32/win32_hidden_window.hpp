#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace marlowen {

// A window that is never shown and exists for its messages: the tray's callbacks, the hotkey and
// the single instance's hand-over. It lives on the thread that creates it, whose message loop
// dispatches to it.
class Win32HiddenWindow {
  public:
    // A message the handler answers; nothing passes it on to the default handling.
    using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM, LPARAM)>;

    enum class Kind {
        // Found only by FindWindowExW with HWND_MESSAGE; no broadcast reaches it.
        MessageOnly,
        // A top-level window, so that broadcasts such as the taskbar's restart reach it.
        TopLevel,
    };

    // Nothing when the class or the window cannot be created.
    static std::unique_ptr<Win32HiddenWindow> create(const std::wstring& class_name,
                                                     const std::wstring& title, Kind kind,
                                                     Handler handler);
    ~Win32HiddenWindow();
    Win32HiddenWindow(const Win32HiddenWindow&) = delete;
    Win32HiddenWindow& operator=(const Win32HiddenWindow&) = delete;

    HWND handle() const { return m_window; }

  private:
    explicit Win32HiddenWindow(Handler handler) : m_handler(std::move(handler)) {}
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    Handler m_handler;
    HWND m_window = nullptr;
};

}  // namespace marlowen
