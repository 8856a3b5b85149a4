#include "watcher/selection_event.hpp"

namespace marlowen {

OrderedJson anchor_json(const Anchor& anchor) {
    OrderedJson out = OrderedJson::object();
    out["x"] = anchor.x;
    out["y"] = anchor.y;
    out["w"] = anchor.w;
    out["h"] = anchor.h;
    out["physical"] = anchor.physical;
    // Only where it says something, so that every other anchor reads as it always has.
    if (!anchor.known) out["known"] = false;
    return out;
}

OrderedJson selection_event_json(const SelectionEvent& event) {
    OrderedJson app = OrderedJson::object();
    app["name"] = event.app.name;
    app["id"] = event.app.id;
    OrderedJson out = OrderedJson::object();
    out["text"] = event.text;
    out["anchor"] = anchor_json(event.anchor);
    out["force"] = event.force;
    out["alt"] = event.alt;
    out["app"] = std::move(app);
    return out;
}

}  // namespace marlowen
