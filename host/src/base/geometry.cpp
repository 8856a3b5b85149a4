/*
 * Converts a logical point back to physical pixels using the scale of the monitor whose logical
 * rectangle holds it. Results are rounded and clamped to 32 bits.
 */
#include "base/geometry.hpp"

#include <cmath>
#include <limits>

namespace marlowen {

std::int32_t to_pixel(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    const double rounded = std::round(value);
    // For example, 3e9 rounds beyond kHigh and gives INT32_MAX, while -2.5 rounds to -3.
    if (rounded <= kLow) return std::numeric_limits<std::int32_t>::min();
    if (rounded >= kHigh) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

namespace {

// A zero or negative scale counts as 1, so no division by zero or sign flip can happen.
double scale_of(const Monitor& monitor) { return monitor.scale > 0 ? monitor.scale : 1.0; }

bool holds_logical(const Monitor& monitor, double x, double y) {
    const double s = scale_of(monitor);
    const Rect& b = monitor.bounds;
    const double left = b.x / s;
    const double top = b.y / s;
    // The range is half-open, so a point on an edge shared by two monitors belongs to the monitor
    // to its right or below.
    return left <= x && x < left + b.w / s && top <= y && y < top + b.h / s;
}

}  // namespace

PhysicalPoint logical_to_physical(const std::vector<Monitor>& monitors, double x, double y,
                                  double fallback_scale, std::optional<std::size_t> preferred) {
    double scale = fallback_scale > 0 ? fallback_scale : 1.0;
    // For example, a monitor with physical bounds (3840, 0, 3840, 2160) at scale 2 spans logical x
    // from 1920 to 3840. The point (2000, 100) then maps to (4000, 200).
    if (preferred && *preferred < monitors.size() && holds_logical(monitors[*preferred], x, y)) {
        scale = scale_of(monitors[*preferred]);
    } else {
        for (const Monitor& monitor : monitors) {
            if (holds_logical(monitor, x, y)) {
                scale = scale_of(monitor);
                break;
            }
        }
    }
    return PhysicalPoint{to_pixel(x * scale), to_pixel(y * scale)};
}

}  // namespace marlowen
