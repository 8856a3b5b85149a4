#pragma once

#include <optional>
#include <span>

#include "base/geometry.hpp"
#include "watcher/capture_request.hpp"

namespace marlowen {

// The height of the box that stands for a selection whose rectangle nobody knows.
inline constexpr double kCursorBoxHeight = 18;

// The union of the selection's rectangles, given as consecutive (left, top, width, height)
// quadruples in physical pixels; values past the last whole quadruple are ignored. A NaN gives
// way to any number in each minimum and maximum. Nothing for fewer than four values.
std::optional<Anchor> union_anchor(std::span<const double> rectangles);

// A 1 x 18 box whose bottom edge is at the pointer; at (0, 0) and not known when the pointer is
// unknown.
Anchor cursor_anchor(std::optional<ScreenPoint> cursor);

// Stands for a dragged selection when the system gives no rectangle: the box between the press
// and the release, at least as tall as a line, its bottom edge at the lower of the two points.
// As (left, top, width, height), ready for union_anchor.
Rect drag_box(ScreenPoint press, ScreenPoint release);

}  // namespace marlowen
