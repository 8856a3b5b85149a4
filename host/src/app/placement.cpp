#include "app/placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/window_table.hpp"

namespace marlowen {
namespace {

constexpr double kInt32Min = static_cast<double>(std::numeric_limits<std::int32_t>::min());
constexpr double kInt32Max = static_cast<double>(std::numeric_limits<std::int32_t>::max());

bool holds(const Rect& bounds, double x, double y) {
    return bounds.x <= x && x < bounds.x + bounds.w && bounds.y <= y && y < bounds.y + bounds.h;
}

WorkArea logical_work_area(const Monitor& monitor) {
    const double s = monitor.scale;
    const Rect& a = monitor.work_area;
    return {{a.x / s, a.y / s, a.w / s, a.h / s}, s};
}

}  // namespace

WorkArea work_area_for(const Anchor& anchor, std::span<const Monitor> monitors,
                       const std::optional<Monitor>& primary) {
    for (const Monitor& monitor : anchor.known ? monitors : std::span<const Monitor>{}) {
        const double px = anchor.physical ? anchor.x : anchor.x * monitor.scale;
        const double py = anchor.physical ? anchor.y : anchor.y * monitor.scale;
        if (holds(monitor.bounds, px, py)) return logical_work_area(monitor);
    }
    if (primary) return logical_work_area(*primary);
    if (!monitors.empty()) return logical_work_area(monitors.front());
    return {{0, 0, 1440, 900}, 1.0};
}

Point card_position(double w, double h, const Anchor& anchor, bool pill, const WorkArea& area) {
    const double left = area.area.x;
    const double top = area.area.y;
    const double right = left + area.area.w;
    const double bottom = top + area.area.h;

    if (!anchor.known) {
        return {left + std::fmax(area.area.w - w, 0.0) / 2,
                top + std::fmax(area.area.h - h, 0.0) / 3};
    }
    const double s = anchor.physical ? area.scale : 1.0;
    const double ax = anchor.x / s;
    const double ay = anchor.y / s;
    const double aw = anchor.w / s;
    const double ah = anchor.h / s;

    double x0 = 0;
    double y0 = 0;
    if (pill) {
        x0 = ax + aw - 4;
        y0 = ay - h + 4;
        if (y0 < top) y0 = ay + ah - 2;
    } else {
        x0 = ax - 14;
        y0 = ay + ah + 2;
        // The room test uses -2 while the card then sits at +6: it overlaps the selection's top
        // by a few pixels, which is how the card is meant to look above a selection.
        if (y0 + h > bottom && ay - h - 2 >= top) y0 = ay - h + 6;
    }
    // The lower bound first, so a window larger than the work area ends at its right or bottom
    // edge; fmax and fmin pass over a NaN operand.
    return {std::fmin(std::fmax(x0, left), right - w), std::fmin(std::fmax(y0, top), bottom - h)};
}

PhysicalPoint popup_position(const Rect& tray, const std::optional<Size>& popup_size,
                             const std::optional<Monitor>& monitor) {
    // Before the popup's native size is known, its page's size stands in for it.
    const WindowSpec& popup = *window_spec(kPopupLabel);
    const double half_width = popup_size ? popup_size->w * 0.5 : popup.width * 0.5;
    const double height = popup_size ? popup_size->h : popup.height;
    // The middle line of the monitor. Halving (top + height) instead would only be right for a
    // monitor whose top is 0: on a monitor below or above another, the popup would open off
    // its monitor.
    const double threshold = monitor ? monitor->bounds.y + monitor->bounds.h * 0.5 : 1000;
    const double x = std::fmax(tray.x + tray.w * 0.5 - half_width, 8.0);
    const double y = tray.y < threshold ? tray.y + tray.h + 6 : tray.y - height - 6;
    return {to_pixel(x), to_pixel(y)};
}

double window_coordinate(double value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, kInt32Min, kInt32Max);
}

double window_extent(double value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0, kInt32Max);
}

}  // namespace marlowen
