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

// The card's page draws the card (or the pill) with rounded corners inside a clear margin that
// holds its shadow; the page's sizes include the margin. On a desktop that shows no clear pixels
// the page drops the margin and paints its background, and the window takes the place the card
// itself would have had, its corners cut to the same radius. These figures are the page's own.
struct CardEdges {
    double left;
    double top;
    double right;
    double bottom;
    double corner_radius;
};
const CardEdges& card_edges(bool pill);

// Sizes and places the card beside the anchor and shows it without taking the focus.
void place_card(Shell& shell, AppState& state, const CardRequest& request);
// As place_card, but only while the card is shown, and without showing it again.
void resize_card(Shell& shell, AppState& state, const CardRequest& request);
// Gives the keyboard back to the window it came from when the card holds it.
void hide_card(Shell& shell, AppState& state);
// The card sent away by the program itself (a press outside it, a new selection, a close
// request): hidden as hide_card does, then its page is told, so that the page forgets what it
// showed without asking for the hide again.
void dismiss_card(Shell& shell, AppState& state);
// Lets the shown card take the keyboard until the next hide_card.
void card_keyboard(Shell& shell, AppState& state);

}  // namespace marlowen
