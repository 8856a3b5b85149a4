#include "watcher/gesture_detector.hpp"

#include <cmath>

namespace marlowen {

double distance(ScreenPoint a, ScreenPoint b) {
    // In 64 bits: coordinates far apart must not overflow their difference.
    const auto dx = static_cast<double>(std::int64_t{a.x} - std::int64_t{b.x});
    const auto dy = static_cast<double>(std::int64_t{a.y} - std::int64_t{b.y});
    return std::sqrt(dx * dx + dy * dy);
}

void GestureDetector::on_press(const ButtonEvent& event) {
    {
        // Also a press over the card: a drag that starts on the card and ends outside it counts.
        std::lock_guard lock(m_press_mutex);
        m_press = Record{event.point, event.time, event.stamp};
    }
    if (m_hooks.over_card(event.point)) return;
    if (m_hooks.card_shown()) m_hooks.dismiss();
}

void GestureDetector::on_release(const ButtonEvent& event) {
    if (m_hooks.over_card(event.point)) return;

    std::optional<Record> press;
    {
        std::lock_guard lock(m_press_mutex);
        press = m_press;
    }
    const bool drag = press && distance(press->point, event.point) > kGestureDistance;
    bool gesture = drag;

    const std::chrono::milliseconds limit = m_hooks.double_click_time();
    {
        std::lock_guard lock(m_release_mutex);
        if (m_release) {
            // A clock that went backwards counts as no time at all.
            const auto elapsed = std::max(
                std::chrono::duration_cast<std::chrono::milliseconds>(event.time - m_release->time),
                std::chrono::milliseconds(0));
            if (elapsed <= limit && distance(m_release->point, event.point) < kGestureDistance) {
                gesture = true;
            }
        }
        m_release = Record{event.point, event.time, event.stamp};
    }
    if (!gesture) return;

    CaptureRequest request{event.alt ? CaptureKind::GestureWithAlt : CaptureKind::Gesture};
    if (press) request.gesture = GestureTrace{press->point, event.point, drag, press->stamp};
    m_hooks.capture(std::move(request));
}

}  // namespace marlowen
