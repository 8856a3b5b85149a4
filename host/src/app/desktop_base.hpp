#pragma once

#include "base/desktop.hpp"
#include "watcher/selection_watcher.hpp"

namespace marlowen {

// What every backend's desktop services share: the selection watcher, which start-up makes
// after the services and hands over before the event loop runs.
class DesktopBase : public Desktop {
  public:
    // Set once at start-up, before the event loop; nothing until the watcher exists.
    void set_watcher(SelectionWatcher* watcher) { m_watcher = watcher; }
    SelectionWatcher* watcher() const { return m_watcher; }

    void start_watcher() final {
        if (m_watcher != nullptr) m_watcher->start();
    }

  private:
    SelectionWatcher* m_watcher = nullptr;
};

}  // namespace marlowen
