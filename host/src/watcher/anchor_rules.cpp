/*
 * Turns what is known of a selection into a box: the union of reported rectangles, a thin box
 * above the pointer, or the box of a drag. The NaN-tolerant minimum and maximum let a NaN
 * coordinate drop out of the union.
 */
#include "watcher/anchor_rules.hpp"

#include <algorithm>
#include <cmath>

namespace marlowen {

namespace {

// NaN gives way to the other operand; two NaNs stay NaN.
double min_number(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::min(a, b);
}

double max_number(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::max(a, b);
}

}  // namespace

std::optional<Anchor> union_anchor(std::span<const double> rectangles) {
    const std::size_t count = rectangles.size() / 4;
    if (count == 0) return std::nullopt;
    // The first quadruple seeds the bounds; for example, (10, 20, 30, 5) and (5, 22, 10, 8) give
    // left 5, top 20, right 40, bottom 30, so the anchor is 5, 20, 35, 10.
    double left = rectangles[0], top = rectangles[1];
    double right = rectangles[0] + rectangles[2], bottom = rectangles[1] + rectangles[3];
    for (std::size_t i = 1; i < count; ++i) {
        const double* r = &rectangles[i * 4];
        left = min_number(left, r[0]);
        top = min_number(top, r[1]);
        right = max_number(right, r[0] + r[2]);
        bottom = max_number(bottom, r[1] + r[3]);
    }
    return Anchor{left, top, right - left, bottom - top, true};
}

Anchor cursor_anchor(std::optional<ScreenPoint> cursor) {
    const ScreenPoint p = cursor.value_or(ScreenPoint{});
    // The box ends at the pointer: a pointer at (100, 300) gives top 282 and height 18.
    return Anchor{static_cast<double>(p.x),
                  static_cast<double>(p.y) - kCursorBoxHeight,
                  1,
                  kCursorBoxHeight,
                  true,
                  cursor.has_value()};
}

Rect drag_box(ScreenPoint press, ScreenPoint release) {
    const double left = std::min(press.x, release.x);
    const double right = std::max(press.x, release.x);
    const double bottom = std::max(press.y, release.y);
    // The top is lifted so that the box is at least kCursorBoxHeight tall: press (10, 100) and
    // release (60, 105) give bottom 105, top min(100, 87) = 87, width 50 and height 18.
    const double top = std::min<double>(std::min(press.y, release.y), bottom - kCursorBoxHeight);
    return Rect{left, top, right - left, bottom - top};
}

}  // namespace marlowen
