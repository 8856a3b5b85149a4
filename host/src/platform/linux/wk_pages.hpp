#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace marlowen {

// The program's private origin: every page is served from here, from memory.
inline constexpr std::string_view kPageScheme = "marlowen";
inline constexpr std::string_view kPageOrigin = "marlowen://app";

// A web context whose only scheme for pages is the private one, keeping nothing on disk.
WebKitWebContext* make_page_context();

// Keeps the view on the program's origin: navigations elsewhere, new windows, the context menu
// and the inspector are refused. Once per view, before its first page.
void prepare_page(WebKitWebView* view);

// Serves `page` (e.g. "card.html") in a prepared view.
void load_page(WebKitWebView* view, std::string_view page);

// True when the view shows a page of the program's own origin.
bool shows_own_page(WebKitWebView* view);

}  // namespace marlowen
