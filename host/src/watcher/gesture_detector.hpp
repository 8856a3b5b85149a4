#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "watcher/capture_request.hpp"

namespace marlowen {

using MonotonicTime = std::chrono::steady_clock::time_point;

// What the detector needs from around it. Every member is called on the hook's thread.
struct GestureHooks {
    // True when the point lies over the program's own card window.
    std::function<bool(ScreenPoint)> over_card;
    // The desktop's double-click time, asked afresh on every release: the user may change it.
    std::function<std::chrono::milliseconds()> double_click_time;
    // The card-shown flag of the shared state.
    std::function<bool()> card_shown;
    // Tells the card window to go away.
    std::function<void()> dismiss;
    // Queues a capture; must return at once.
    std::function<void(CaptureRequest)> capture;
};

// One left-button event as the hook saw it, at the moment it handled it.
struct ButtonEvent {
    ScreenPoint point;
    MonotonicTime time;
    bool alt = false;
    // The backend's own time stamp, handed through to the capture request.
    std::uint64_t stamp = 0;
};

// Turns left-button presses and releases into selection gestures: a release more than 4 pixels
// from its press (a drag), or a release within the double-click time of the previous release and
// less than 4 pixels from it (the second click of a double click, or any later click of a
// triple click). A press outside the card while the card is shown dismisses it.
class GestureDetector {
  public:
    explicit GestureDetector(GestureHooks hooks) : m_hooks(std::move(hooks)) {}

    void on_press(const ButtonEvent& event);
    void on_release(const ButtonEvent& event);

  private:
    struct Record {
        ScreenPoint point;
        MonotonicTime time;
        std::uint64_t stamp = 0;
    };

    GestureHooks m_hooks;
    // Each record has its own lock, and the two are never held together.
    std::mutex m_press_mutex;
    std::optional<Record> m_press;
    std::mutex m_release_mutex;
    std::optional<Record> m_release;
};

// Both sides of the threshold are strict: exactly 4.0 is neither a drag nor a close click.
inline constexpr double kGestureDistance = 4.0;

double distance(ScreenPoint a, ScreenPoint b);

}  // namespace marlowen
