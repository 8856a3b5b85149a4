#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/geometry.hpp"

namespace marlowen {

// A monitor's work area in logical pixels, with that monitor's scale factor.
struct WorkArea {
    Rect area;
    double scale = 1.0;
};

struct Point {
    double x = 0;
    double y = 0;
};

// The work area of the first monitor whose whole rectangle holds the anchor's top-left corner;
// else (and for an anchor nobody knows) the primary monitor's; else the first monitor's; else
// 1440 x 900 at scale 1.
WorkArea work_area_for(const Anchor& anchor, std::span<const Monitor> monitors,
                       const std::optional<Monitor>& primary);

// Where the card window (w x h logical pixels) goes beside the anchor, in logical pixels: the
// pill at the selection's top-right end, the card below the selection (above it when only there
// it fits), then kept inside the work area. For an anchor nobody knows: centred across the work
// area, a third of the way down, where a dialog would stand.
Point card_position(double w, double h, const Anchor& anchor, bool pill, const WorkArea& area);

// Where the popup goes beside the tray icon (physical pixels): above the icon when the icon lies
// in the lower half of its monitor, below it otherwise, centred on it but not left of x = 8.
PhysicalPoint popup_position(const Rect& tray, const std::optional<Size>& popup_size,
                             const std::optional<Monitor>& monitor);

// What the shell receives for a window position or size: finite and within the 32-bit range
// (NaN becomes 0); sizes are not negative.
double window_coordinate(double value);
double window_extent(double value);

}  // namespace marlowen
