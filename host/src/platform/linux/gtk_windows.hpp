#pragma once

#include <expected>
#include <string>

namespace marlowen {

class GtkShell;
class HostCore;

// Creates the card, popup and welcome windows, hidden, each with its web view loading its page;
// the three views share one web process. An error names what could not be made.
std::expected<void, std::string> create_windows(GtkShell& shell, HostCore& core);

// The card window's X11 toplevel, for the selection watcher; 0 when it has none.
unsigned long card_window_xid(GtkShell& shell);

}  // namespace marlowen
