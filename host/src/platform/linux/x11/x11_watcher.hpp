#pragma once

#include <functional>
#include <memory>

#include "watcher/selection_watcher.hpp"
#include "watcher/watcher_setup.hpp"

namespace marlowen {

// The selection watcher on an X11 desktop: XInput2 raw button events on the root window (the
// pointer is never grabbed), the PRIMARY selection, the active window's process. It opens its
// own X connections, so XInitThreads must have run before any other Xlib call of the process.
// start() throws std::system_error when a thread cannot be started; start-up treats it as fatal.
// Without a display, or without XInput2, it sees no gestures; forced captures work whenever the
// display could be opened.
std::unique_ptr<SelectionWatcher> make_x11_watcher(WatcherSetup setup);

}  // namespace marlowen
