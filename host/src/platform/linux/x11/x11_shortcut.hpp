#pragma once

#include <functional>

#include "app/tray_menu.hpp"

namespace marlowen {

// Alt+Shift+E on the key at E's physical place, grabbed on the root window whatever the Caps
// Lock and Num Lock states. Runs on the main thread through GDK's display.
class X11Shortcut {
  public:
    // Grabs the combination. False, and nothing grabbed, when another program holds it.
    bool grab(std::function<void()> on_press);

  private:
    static int filter(void* xevent, void* event, void* data);

    std::function<void()> m_on_press;
    unsigned int m_keycode = 0;
    unsigned int m_modifiers = 0;
    unsigned int m_lock_modifiers = 0;
    ShortcutKey m_key;
};

}  // namespace marlowen
