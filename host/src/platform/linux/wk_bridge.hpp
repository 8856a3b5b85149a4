#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace marlowen {

class HostCore;

// A user-content manager whose pages find `window.__MARLOWEN__ = { invoke, listen }` before any
// of their own scripts run (the bridge script every platform shares). Calls travel as script
// messages, each answered on its own reply channel.
WebKitUserContentManager* make_bridge(HostCore& core);

// Connects the bridge's command channel to the view, which answers only while it shows a page of
// the program's own origin. Call once per view, after the view exists.
void attach_bridge(WebKitUserContentManager* manager, WebKitWebView* view, HostCore& core);

// Hands one of the host's messages (an event) to the page's bridge script. The message travels
// as a function argument, never spliced into script text.
void post_to_page(WebKitWebView* view, const std::string& message);

}  // namespace marlowen
