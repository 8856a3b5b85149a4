#pragma once

#include "base/geometry.hpp"

namespace marlowen {

class AppState;
class Shell;

// What the card's page asks for: the window's size in logical pixels, the selection beside
// which it goes, and whether it shows the small pill rather than the whole card.
struct CardRequest {
    double w = 0;
    double h = 0;
    Anchor anchor;
    bool pill = false;
};

// Sizes and places the card beside the anchor and shows it without taking the focus.
void place_card(Shell& shell, AppState& state, const CardRequest& request);
// As place_card, but only while the card is shown, and without showing it again.
void resize_card(Shell& shell, AppState& state, const CardRequest& request);
// Gives the keyboard back to the window it came from when the card holds it.
void hide_card(Shell& shell, AppState& state);
// Lets the shown card take the keyboard until the next hide_card.
void card_keyboard(Shell& shell, AppState& state);

}  // namespace marlowen
