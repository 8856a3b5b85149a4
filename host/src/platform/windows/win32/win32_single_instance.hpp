#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/identity.hpp"
#include "platform/windows/win32/win32_handle.hpp"
#include "platform/windows/win32/win32_hidden_window.hpp"

namespace marlowen {

// One running instance per user and logon session. The first launch holds a mutex in the
// session's namespace named after the key and the user's SID, and a message-only window that
// later launches find. The mutex is released by the system when its holder ends, crashed or not.
//
// What is checked, as far as Win32 allows: a later launch hands over only to a window whose
// process runs as the same user in the same session (its token's user SID), so a window set up
// by another account never receives the hand-over and never makes a launch end. A window message
// carries no sender, so the running instance cannot tell who posted it; what limits senders is
// the system: messages do not cross desktops or sessions, a process of lower integrity cannot
// post to ours (the window allows no exception), and a message-only window gets no broadcasts.
// The worst a forged message can do is open the popup, or end the program as its Quit entry does,
// which any process of the user may do anyway.
class Win32SingleInstance {
  public:
    // This launch's role: the instance, which runs (without hand-over when the name is held by
    // something it cannot hand over to), or nothing when it handed over to the running instance
    // and should end before it creates any window. `key` is the application identifier; tests
    // pass their own.
    static std::unique_ptr<Win32SingleInstance> claim(std::string_view key = kIdentifier);

    ~Win32SingleInstance();
    Win32SingleInstance(const Win32SingleInstance&) = delete;
    Win32SingleInstance& operator=(const Win32SingleInstance&) = delete;

    // Calls `on_launch` on this thread, from its message loop, for each later launch of the same
    // user, including those that arrived before listening began.
    void listen(std::function<void()> on_launch);

    // Calls `on_close` on this thread when another program of the user sends the window
    // WM_CLOSE: the installer asks a running program to end that way before it replaces it.
    void on_close_request(std::function<void()> on_close);

    bool holds_name() const { return m_mutex.valid(); }

  private:
    Win32SingleInstance() = default;

    Handle m_mutex;
    std::unique_ptr<Win32HiddenWindow> m_window;
    UINT m_message = 0;
    std::function<void()> m_on_launch;
    std::function<void()> m_on_close;
    bool m_pending = false;
};

}  // namespace marlowen
