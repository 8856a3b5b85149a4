#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "watcher/capture_sources.hpp"
#include "watcher/gesture_detector.hpp"
#include "watcher/selection_watcher.hpp"
#include "watcher/watcher_setup.hpp"

namespace marlowen {

// What a desktop supplies to the selection watcher: where gestures come from and where the
// selected text is read. Everything else (starting once, the capture channel and thread, the
// order in which things stop, the gesture rules) is the skeleton's.
class WatcherBackend {
  public:
    virtual ~WatcherBackend() = default;

    // On the capture thread, once: the sources the capture worker reads, made and later
    // destroyed on that thread. Nothing when the desktop offers none: every request, forced
    // ones included, is then dropped.
    virtual std::unique_ptr<CaptureSources> open_capture_sources() = 0;

    // Starts the gesture source feeding a detector made with `hooks`, on the backend's own
    // thread; it returns at once. A source that cannot start leaves forced captures working.
    // Throws std::system_error when a thread cannot be started.
    virtual void start_gestures(GestureHooks hooks) = 0;
    // Ends and joins the gesture source; safe to call more than once.
    virtual void stop_gestures() = 0;

    // Called from the gesture source's thread: whether the point lies over the card window.
    virtual bool over_card(ScreenPoint point) = 0;
    // Called from the gesture source's thread: the desktop's double-click time.
    virtual std::chrono::milliseconds double_click_time() = 0;
};

// The selection watcher every backend builds: start() throws std::system_error when a thread
// cannot be started, which start-up treats as fatal.
std::unique_ptr<SelectionWatcher> make_selection_watcher(WatcherSetup setup,
                                                         std::unique_ptr<WatcherBackend> backend);

}  // namespace marlowen
