#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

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
    // False when nobody could tell where the selection is (a desktop that shows nobody its
    // pointer): the card then stands where a user looks, not at the corner the numbers name.
    bool known = true;
};

struct PhysicalPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The screen has no logical coordinates of its own when monitors differ in scale: the host
// computes a logical position from one monitor's physical rectangle divided by that monitor's
// scale, and those logical rectangles may overlap. This turns a point back with the scale of the
// monitor whose rectangle so divided holds it: `preferred` (an index into `monitors`, e.g. the
// monitor under the pointer that just made a selection) when it does, else the first in the
// system's order; a point on no monitor takes `fallback_scale`. Rounded to the nearest pixel
// within the 32-bit range; NaN becomes 0.
PhysicalPoint logical_to_physical(const std::vector<Monitor>& monitors, double x, double y,
                                  double fallback_scale,
                                  std::optional<std::size_t> preferred = std::nullopt);

// Rounds to the nearest whole pixel, halves away from zero, within the 32-bit range; NaN is 0.
std::int32_t to_pixel(double value);

}  // namespace marlowen
