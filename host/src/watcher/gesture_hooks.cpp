/*
 * Builds the GestureHooks a backend's detector receives. The backend's own point test and
 * double-click time pass through unchanged, the card-shown flag comes from the setup, dismissal is
 * posted to the main thread, and captures are sent on the channel, which is held by reference and
 * so must outlive the hooks.
 */
#include "watcher/gesture_hooks.hpp"

namespace marlowen {

GestureHooks gesture_hooks(const WatcherSetup& setup, CaptureChannel& channel,
                           std::function<bool(ScreenPoint)> over_card,
                           std::function<std::chrono::milliseconds()> double_click_time) {
    return GestureHooks{
        .over_card = std::move(over_card),
        .double_click_time = std::move(double_click_time),
        .card_shown = setup.card_shown,
        // Windows are touched on the main thread only.
        .dismiss =
            [post = setup.post_to_main, dismiss = setup.dismiss_card] {
                if (post && dismiss) post(dismiss);
            },
        .capture = [&channel](CaptureRequest request) { channel.send(std::move(request)); },
    };
}

}  // namespace marlowen
