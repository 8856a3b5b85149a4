#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace marlowen {

// The program's private origin: every page is served from here, from memory.
inline constexpr std::string_view kPageScheme = "marlowen";
inline constexpr std::string_view kPageOrigin = "marlowen://app";

// Before the first web context and before any other thread: the script engine of the pages'
// process reads its options from the environment it inherits.
void keep_script_engine_small();

// A web context whose only scheme for pages is the private one, keeping nothing on disk, whose
// web process gives back what it no longer needs while it stays small.
WebKitWebContext* make_page_context();

// What every page view allows: no developer tools, no file access, no GPU.
WebKitSettings* make_page_settings();

// Keeps the view on the program's origin: navigations elsewhere, new windows, the context menu
// and the inspector are refused. Once per view, before its first page.
void prepare_page(WebKitWebView* view);

// Serves `page` (e.g. "card.html") in a prepared view.
void load_page(WebKitWebView* view, std::string_view page);

// True when the view shows a page of the program's own origin.
bool shows_own_page(WebKitWebView* view);

}  // namespace marlowen
