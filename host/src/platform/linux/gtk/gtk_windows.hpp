#pragma once

#include <expected>
#include <string>

namespace marlowen {

class GtkShell;
class HostCore;

// Creates the card, popup and welcome windows, hidden and realised, still without their pages.
// An error names what could not be made.
std::expected<void, std::string> create_windows(GtkShell& shell);

// Gives each window its web view; the three views share one web process. The card loads its page
// at once, the popup once the card's page has loaded, the welcome page when the shell is first
// asked to show its window (a window already up loads at once). Events for a page that has not
// spoken yet wait for it.
// An error names what could not be made.
std::expected<void, std::string> create_pages(GtkShell& shell, HostCore& core);

// Takes the views out of their windows, which stay: with the views go their pages, the web
// context and its web and network processes. Events for the windows wait until create_pages
// has made the views again and each page has spoken.
void drop_pages(GtkShell& shell);

// The card window's X11 toplevel, for the selection watcher; 0 when it has none.
unsigned long card_window_xid(GtkShell& shell);

}  // namespace marlowen
