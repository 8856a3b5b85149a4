/*
 * Parses answers from Sway and Hyprland IPC into a focused window or a pointer position. Each
 * public function parses the text with parse_json and reads members through number(), so a
 * missing, non-numeric or non-finite member yields nothing instead of a bad value. Sway's tree is
 * searched for its focused container, while Hyprland's answers are flat objects.
 */
#include "watcher/desktop_answers.hpp"

#include <cmath>
#include <vector>

#include "base/json.hpp"

namespace marlowen {
namespace {

// Gives nothing for a non-object, a missing key, a non-number, NaN or infinity, so every caller
// gets a finite value.
std::optional<double> number(const Json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto member = object.find(key);
    if (member == object.end() || !member->is_number()) return std::nullopt;
    const double value = member->get<double>();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// All four members must be present and finite; one bad member voids the whole rectangle.
std::optional<Rect> rect_of(const Json& object) {
    const auto x = number(object, "x"), y = number(object, "y");
    const auto w = number(object, "width"), h = number(object, "height");
    if (!x || !y || !w || !h) return std::nullopt;
    return Rect{*x, *y, *w, *h};
}

// Depth-first without recursion: a hostile tree cannot exhaust the stack (the parser already
// bounds its depth, this keeps the walk independent of that bound).
const Json* focused_node(const Json& root) {
    // Children are pushed in order and popped from the back, so later siblings are visited first;
    // the first focused container found wins.
    std::vector<const Json*> pending{&root};
    while (!pending.empty()) {
        const Json* node = pending.back();
        pending.pop_back();
        if (!node->is_object()) continue;
        const auto focused = node->find("focused");
        const auto type = node->find("type");
        // Only con and floating_con count: a focused node of any other type is passed over and its
        // children searched.
        if (focused != node->end() && focused->is_boolean() && focused->get<bool>() &&
            type != node->end() && type->is_string() &&
            (*type == "con" || *type == "floating_con")) {
            return node;
        }
        for (const char* children : {"nodes", "floating_nodes"}) {
            const auto list = node->find(children);
            if (list == node->end() || !list->is_array()) continue;
            for (const Json& child : *list) pending.push_back(&child);
        }
    }
    return nullptr;
}

}  // namespace

std::optional<FocusedWindow> sway_focused_window(std::string_view tree_json) {
    const auto tree = parse_json(tree_json);
    if (!tree) return std::nullopt;
    const Json* node = focused_node(*tree);
    if (node == nullptr) return std::nullopt;
    FocusedWindow window;
    // A pid of 0 or below, or none at all, leaves pid at 0.
    if (const auto pid = number(*node, "pid"); pid && *pid > 0) window.pid = std::lround(*pid);
    // "rect" is the container on the screen (title and borders included); "window_rect" is the
    // content, relative to it.
    const auto outer = node->find("rect");
    const auto inner = node->find("window_rect");
    if (outer != node->end() && inner != node->end()) {
        const auto o = rect_of(*outer), i = rect_of(*inner);
        // Example: rect at (100, 50) with window_rect (2, 30, 800, 600) gives content (102, 80,
        // 800, 600).
        if (o && i) window.content = Rect{o->x + i->x, o->y + i->y, i->w, i->h};
    }
    return window;
}

std::optional<ScreenPoint> hyprland_cursor(std::string_view answer_json) {
    const auto answer = parse_json(answer_json);
    if (!answer) return std::nullopt;
    const auto x = number(*answer, "x"), y = number(*answer, "y");
    if (!x || !y) return std::nullopt;
    // Rounded to the nearest pixel; lround takes halves away from zero, so 10.5 becomes 11.
    return ScreenPoint{static_cast<std::int32_t>(std::lround(*x)),
                       static_cast<std::int32_t>(std::lround(*y))};
}

std::optional<FocusedWindow> hyprland_active_window(std::string_view answer_json) {
    const auto answer = parse_json(answer_json);
    if (!answer || !answer->is_object()) return std::nullopt;
    FocusedWindow window;
    const auto pid = number(*answer, "pid");
    if (!pid) return std::nullopt;  // "{}" when nothing has the focus
    if (*pid > 0) window.pid = std::lround(*pid);
    const auto at = answer->find("at");
    const auto size = answer->find("size");
    // Content is set only when both are two-element numeric arrays; otherwise the window keeps its
    // pid alone.
    if (at != answer->end() && size != answer->end() && at->is_array() && size->is_array() &&
        at->size() == 2 && size->size() == 2 && (*at)[0].is_number() && (*at)[1].is_number() &&
        (*size)[0].is_number() && (*size)[1].is_number()) {
        window.content = Rect{(*at)[0].get<double>(), (*at)[1].get<double>(),
                              (*size)[0].get<double>(), (*size)[1].get<double>()};
    }
    return window;
}

}  // namespace marlowen
