#pragma once

#include <array>
#include <string_view>

#include "app/identity.hpp"

namespace marlowen {

// The program's three windows as every backend builds them. Sizes are the page's, in logical
// pixels; a frame, where there is one, comes on top.
struct WindowSpec {
    std::string_view label;
    std::string_view page;
    std::string_view title;
    int width;
    int height;
    // The page paints rounded corners and a shadow on a clear background.
    bool transparent;
    // A title bar and a border from the desktop.
    bool framed;
    bool always_on_top;
    // In the taskbar and the window switcher.
    bool in_taskbar;
    // Takes the keyboard focus when shown; the card floats beside another program's selection
    // and leaves the focus where it is.
    bool takes_focus;
    // Centred on its monitor when first shown; the others are placed by the host's rules.
    bool centred;
    bool on_all_desktops;
    // A transient panel: it goes as soon as the user turns to anything else.
    bool hides_on_focus_loss;
};

inline constexpr std::array<WindowSpec, 3> kWindowTable{{
    {kCardLabel, "card.html", kProductName, 400, 520, true, false, true, false, false, false, true,
     false},
    {kPopupLabel, "popup.html", kProductName, 380, 600, true, false, true, false, true, false,
     false, true},
    {kWelcomeLabel, "welcome.html", "Welcome to Marlowen", 640, 700, false, true, false, true, true,
     true, false, false},
}};

// Nothing for a label that names no window.
const WindowSpec* window_spec(std::string_view label);

}  // namespace marlowen
