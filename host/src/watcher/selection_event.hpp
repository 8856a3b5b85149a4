#pragma once

#include <string>

#include "base/geometry.hpp"
#include "base/json.hpp"
#include "watcher/app_identity.hpp"

namespace marlowen {

struct SelectionEvent {
    std::string text;
    Anchor anchor;
    bool force = false;
    bool alt = false;
    AppIdentity app;
};

// The card page reads these payloads member by member in a fixed order of their own, so they are
// built as ordered JSON rather than the byte-ordered objects used everywhere else. A number that
// is not finite is written as null.
OrderedJson anchor_json(const Anchor& anchor);
OrderedJson selection_event_json(const SelectionEvent& event);

}  // namespace marlowen
