#include "app/card_window.hpp"

#include "app/app_state.hpp"
#include "app/identity.hpp"
#include "app/placement.hpp"
#include "app/window_table.hpp"
#include "base/shell.hpp"

namespace marlowen {
namespace {

constexpr CardEdges kCardEdges{14, 8, 14, 22, 14};
constexpr CardEdges kPillEdges{6, 6, 6, 6, 9};

void size_and_position(Shell& shell, const CardRequest& request) {
    const auto monitors = shell.monitors();
    const WorkArea area = work_area_for(request.anchor, monitors, shell.primary_monitor());
    const CardEdges& edges = card_edges(request.pill);
    shell.set_corner_radius(kCardLabel, edges.corner_radius);
    Point at;
    if (shell.shows_clear_pixels(kCardLabel)) {
        at = card_position(request.w, request.h, request.anchor, request.pill, area);
    } else {
        // Placed as the page with its margin would be, so the card lies where it always does.
        at =
            card_position(request.w + edges.left + edges.right,
                          request.h + edges.top + edges.bottom, request.anchor, request.pill, area);
        at.x += edges.left;
        at.y += edges.top;
    }
    shell.set_logical_size(kCardLabel, window_extent(request.w), window_extent(request.h));
    shell.set_logical_position(kCardLabel, window_coordinate(at.x), window_coordinate(at.y));
}

// The popup hides as soon as it loses the keyboard: a hidden window of ours cannot take it back.
bool is_hidden_own_window(Shell& shell, SystemWindow window) {
    for (const WindowSpec& spec : kWindowTable) {
        if (shell.system_window(spec.label) == window) {
            return !shell.is_visible(spec.label).value_or(false);
        }
    }
    return false;
}

}  // namespace

const CardEdges& card_edges(bool pill) { return pill ? kPillEdges : kCardEdges; }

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
    const auto back = state.take_keyboard_return();
    if (shell.window_exists(kCardLabel)) {
        // A window manager hands the keyboard of a window that goes to a window of its own
        // choosing (the top-most one, say), not to the one the user came from. Only a card that
        // still holds the keyboard gives it back: after a click into another window, the
        // keyboard is already where the user wants it. Given back before the card goes, so that
        // no third window holds it in between.
        const auto card = shell.system_window(kCardLabel);
        if (back && card && shell.active_window() == card && !is_hidden_own_window(shell, *back)) {
            shell.activate_window(*back);
        }
        shell.hide(kCardLabel);
        shell.set_activatable(kCardLabel, false);
    }
    state.set_card_shown(false);
}

void dismiss_card(Shell& shell, AppState& state) {
    hide_card(shell, state);
    shell.emit_to(kCardLabel, "dismiss", Json(nullptr));
}

void card_keyboard(Shell& shell, AppState& state) {
    if (!shell.window_exists(kCardLabel)) return;
    // Taken before the card has the keyboard; a second request while it has it (a click into its
    // search field) keeps the window the user came from.
    const auto active = shell.active_window();
    if (active && active != shell.system_window(kCardLabel)) state.set_keyboard_return(*active);
    if (!shell.set_activatable(kCardLabel, true)) return;
    shell.focus(kCardLabel);
}

}  // namespace marlowen
