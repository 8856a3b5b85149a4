#pragma once

#include <memory>
#include <optional>

#include "platform/linux/desktop_helpers/desktop_report.hpp"
#include "watcher/desktop_answers.hpp"
#include "watcher/desktop_sources.hpp"
#include "watcher/selection_watcher.hpp"
#include "watcher/watcher_setup.hpp"

namespace marlowen {

// The selection watcher under a Wayland session. No client sees other programs' clicks there,
// so a new PRIMARY selection that stays unchanged for a moment is the gesture. The selection
// comes from a data-control protocol where the compositor offers one, else from XWayland's
// PRIMARY; the pointer and the focused program from whatever the desktop lends (see
// desktop_sources). `session` is what the environment said; the compositor's globals are added
// here. Nothing when no Wayland compositor answers: the X11 watcher serves then.
std::unique_ptr<SelectionWatcher> make_wl_watcher(WatcherSetup setup, SessionFacts session,
                                                  DesktopReport report);

}  // namespace marlowen
