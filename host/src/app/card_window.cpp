#include "app/card_window.hpp"

#include "app/app_state.hpp"
#include "app/identity.hpp"
#include "app/placement.hpp"
#include "base/shell.hpp"

namespace marlowen {
namespace {

void size_and_position(Shell& shell, const CardRequest& request) {
    const auto monitors = shell.monitors();
    const WorkArea area = work_area_for(request.anchor, monitors, shell.primary_monitor());
    const Point at = card_position(request.w, request.h, request.anchor, request.pill, area);
    shell.set_logical_size(kCardLabel, window_extent(request.w), window_extent(request.h));
    shell.set_logical_position(kCardLabel, window_coordinate(at.x), window_coordinate(at.y));
}

}  // namespace

void place_card(Shell& shell, AppState& state, const CardRequest& request) {
    if (!shell.window_exists(kCardLabel)) return;
    size_and_position(shell, request);
    shell.show_on_top_without_activation(kCardLabel);
    // Set even when the native window refused to show: the page believes it is shown.
    state.set_card_shown(true, request.pill);
}

void resize_card(Shell& shell, AppState& state, const CardRequest& request) {
    if (!state.card_shown()) return;
    if (!shell.window_exists(kCardLabel)) return;
    size_and_position(shell, request);
}

void hide_card(Shell& shell, AppState& state) {
    if (shell.window_exists(kCardLabel)) {
        shell.hide(kCardLabel);
        shell.set_activatable(kCardLabel, false);
    }
    state.set_card_shown(false);
}

void card_keyboard(Shell& shell) {
    if (!shell.window_exists(kCardLabel)) return;
    if (!shell.set_activatable(kCardLabel, true)) return;
    shell.focus(kCardLabel);
}

}  // namespace marlowen
