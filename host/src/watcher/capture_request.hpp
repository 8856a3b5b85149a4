#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace marlowen {

// A point on the screen in physical pixels, as the input system reports it.
struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

enum class CaptureKind {
    Gesture,         // a selection gesture ended while Alt was up
    GestureWithAlt,  // ... while Alt was down
    Forced,          // the global shortcut: capture now, without the gesture filters
};

// Where the gesture that asked for a capture happened. A backend whose text source has no
// rectangle of its own builds the anchor from it.
struct GestureTrace {
    ScreenPoint press;
    ScreenPoint release;
    // True when the press and the release lie more than the threshold apart (a drag), false when
    // the gesture is a repeated click.
    bool drag = false;
    // The backend's own time stamp of the press, handed through unchanged (0 when it has none).
    std::uint64_t press_stamp = 0;
    // On a desktop that numbers its selections (see CurrentSelection): the number of the one the
    // gesture made; 0 elsewhere.
    std::uint64_t selection = 0;
    // True when the backend already waited for the selection to settle (a desktop where the
    // selection itself is the gesture): the worker does not wait again.
    bool settled = false;
};

struct CaptureRequest {
    CaptureKind kind = CaptureKind::Forced;
    // Set for the two gesture kinds; a press that was never seen leaves it without a press.
    std::optional<GestureTrace> gesture{};
};

}  // namespace marlowen
