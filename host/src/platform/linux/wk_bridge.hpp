#pragma once

#include <webkit2/webkit2.h>

namespace marlowen {

class HostCore;

// A user-content manager whose pages find `window.__MARLOWEN__ = { invoke, listen }` before any
// of their own scripts run. invoke reaches the core's command table; the host delivers events
// through `window.__MARLOWEN_DELIVER__`, which calls the listeners.
WebKitUserContentManager* make_bridge(HostCore& core);

// Connects the bridge's command channel to the view, which answers only while it shows a page of
// the program's own origin. Call once per view, after the view exists.
void attach_bridge(WebKitUserContentManager* manager, WebKitWebView* view, HostCore& core);

}  // namespace marlowen
