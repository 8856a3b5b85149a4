/*
 * Builds the gesture detector's hooks from the core, the capture channel and the backend's two
 * callbacks: card-shown reads the core's shared state, dismissal is posted to the main thread, and
 * each capture request goes straight to the channel.
 */
#include "app/host_gesture_hooks.hpp"

#include "app/host_core.hpp"
#include "app/identity.hpp"
#include "base/shell.hpp"

namespace marlowen {

GestureHooks host_gesture_hooks(HostCore& core, PostToMain post_to_main, CaptureChannel& channel,
                                std::function<bool(ScreenPoint)> over_card,
                                std::function<std::chrono::milliseconds()> double_click_time) {
    return GestureHooks{
        .over_card = std::move(over_card),
        .double_click_time = std::move(double_click_time),
        .card_shown = [&core] { return core.state().card_shown(); },
        // Windows are touched on the main thread only.
        .dismiss =
            [&core, post = std::move(post_to_main)] {
                // With no post function a dismissal is dropped rather than run off the main
                // thread.
                if (!post) return;
                post([&core] { core.shell().emit_to(kCardLabel, "dismiss", Json(nullptr)); });
            },
        .capture = [&channel](CaptureRequest request) { channel.send(std::move(request)); },
    };
}

}  // namespace marlowen
