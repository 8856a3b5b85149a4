#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "watcher/selection_watcher.hpp"
#include "watcher/watcher_setup.hpp"

namespace marlowen {

// The selection watcher on Windows: the low-level mouse hook on its own thread, and the capture
// worker on another, in the multithreaded COM apartment, reading selections through UI
// Automation. When UI Automation cannot be created the worker ends at once and every request,
// forced ones included, is lost; when the hook cannot be installed no gesture is seen. start()
// throws std::system_error when a thread cannot be started; start-up treats it as fatal.
std::unique_ptr<SelectionWatcher> make_win32_watcher(WatcherSetup setup);

}  // namespace marlowen
