#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace marlowen {

class HostCore;

// A user-content manager whose pages find `window.__MARLOWEN__ = { invoke, listen }` before any
// of their own scripts run (the bridge script every platform shares). Calls travel as script
// messages, each answered on its own reply channel.
WebKitUserContentManager* make_bridge(HostCore& core);

// Connects the bridge's command channel to the view of the window `label` (a name that lives as
// long as the process), which answers only while it shows a page of the program's own origin and
// only the commands of its window. Call once per view, after the view exists.
void attach_bridge(WebKitUserContentManager* manager, WebKitWebView* view, HostCore& core,
                   std::string_view label);

// Hands one of the host's messages (an event) to the page's bridge script. The message travels
// as a function argument, never spliced into script text.
void post_to_page(WebKitWebView* view, const std::string& message);

}  // namespace marlowen
