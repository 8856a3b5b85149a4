#pragma once

namespace marlowen {

struct Rect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

struct Size {
    double w = 0;
    double h = 0;
};

// Bounds and work area in physical pixels; scale is physical pixels per logical pixel.
struct Monitor {
    Rect bounds;
    Rect work_area;
    double scale = 1.0;
};

// A selection's rectangle on the screen.
struct Anchor {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    bool physical = false;
};

}  // namespace marlowen
