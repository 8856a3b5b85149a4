#pragma once

#include <functional>
#include <string_view>

#include "base/shell.hpp"
#include "watcher/capture_worker.hpp"

namespace marlowen {

class Clock;

using PostToMain = std::function<void(std::function<void()>)>;

// What the program lends the selection watcher, whichever desktop it watches. The shell and the
// clock outlive the watcher; the functions may be called from the watcher's threads unless said
// otherwise.
struct WatcherSetup {
    Shell& shell;  // where a capture's event goes
    Clock& clock;
    BrowsersAllowed browsers_allowed;
    std::function<bool()> card_shown;
    // Main thread only: hides the card and tells its page.
    std::function<void()> dismiss_card;
    // Runs a task on the main thread, in the order tasks were posted.
    PostToMain post_to_main;
    // The card's native top-level window (an X11 window id, an HWND); 0 when unknown. A press on
    // it never dismisses the card.
    SystemWindow card_window = 0;
    // One line for the program's log, for what the user would otherwise never learn (the
    // watcher lost its source of selections); empty when there is no log.
    std::function<void(std::string_view)> log;
};

}  // namespace marlowen
