#pragma once

#include <chrono>
#include <functional>

#include "watcher/capture_channel.hpp"
#include "watcher/gesture_detector.hpp"
#include "watcher/watcher_setup.hpp"

namespace marlowen {

// The gesture hooks every backend shares: the card-shown flag, the dismissal run on the main
// thread, captures queued on the worker's channel. The backend adds what only it can tell:
// whether a point is over the card, and the desktop's double-click time.
GestureHooks gesture_hooks(const WatcherSetup& setup, CaptureChannel& channel,
                           std::function<bool(ScreenPoint)> over_card,
                           std::function<std::chrono::milliseconds()> double_click_time);

}  // namespace marlowen
