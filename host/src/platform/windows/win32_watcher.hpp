#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "watcher/selection_watcher.hpp"

namespace marlowen {

class HostCore;

struct Win32WatcherHooks {
    std::function<void(std::function<void()>)> post_to_main;  // runs the task on the UI thread
    HWND card_window = nullptr;  // the card's top-level window; none when unknown
};

// The selection watcher on Windows: the low-level mouse hook on its own thread, and the capture
// worker on another, in the multithreaded COM apartment, reading selections through UI
// Automation. When UI Automation cannot be created the worker ends at once and every request,
// forced ones included, is lost; when the hook cannot be installed no gesture is seen. start()
// throws std::system_error when a thread cannot be started; start-up treats it as fatal.
std::unique_ptr<SelectionWatcher> make_win32_watcher(HostCore& core, Win32WatcherHooks hooks);

}  // namespace marlowen
