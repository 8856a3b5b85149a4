#pragma once

#include <chrono>
#include <functional>

#include "watcher/capture_channel.hpp"
#include "watcher/gesture_detector.hpp"

namespace marlowen {

class HostCore;

using PostToMain = std::function<void(std::function<void()>)>;

// The gesture hooks every backend shares: the card-shown flag from the core's state, the
// dismissal sent to the card from the main thread, captures queued on the worker's channel. The
// backend adds what only it can tell: whether a point is over the card, and the desktop's
// double-click time.
GestureHooks host_gesture_hooks(HostCore& core, PostToMain post_to_main, CaptureChannel& channel,
                                std::function<bool(ScreenPoint)> over_card,
                                std::function<std::chrono::milliseconds()> double_click_time);

}  // namespace marlowen
