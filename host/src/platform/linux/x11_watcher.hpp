#pragma once

#include <functional>
#include <memory>

#include "watcher/selection_watcher.hpp"

namespace marlowen {

class HostCore;

struct X11WatcherHooks {
    std::function<void(std::function<void()>)>
        post_to_main;               // runs the task on the GTK main thread
    unsigned long card_window = 0;  // the card window's X11 toplevel id; 0 when unknown
};

// The selection watcher on an X11 desktop: XInput2 raw button events on the root window (the
// pointer is never grabbed), the PRIMARY selection, the active window's process. It opens its
// own X connections, so XInitThreads must have run before any other Xlib call of the process.
// start() throws std::system_error when a thread cannot be started; start-up treats it as fatal.
// Without a display, or without XInput2, it sees no gestures; forced captures work whenever the
// display could be opened.
std::unique_ptr<SelectionWatcher> make_x11_watcher(HostCore& core, X11WatcherHooks hooks);

}  // namespace marlowen
