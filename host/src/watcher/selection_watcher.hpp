#pragma once

namespace marlowen {

// The selection watcher as the rest of the host sees it: the mouse hook and the capture worker
// behind one switch. A backend builds it; start-up starts it, the global shortcut asks it for a
// forced capture, and the host's end stops it.
class SelectionWatcher {
  public:
    virtual ~SelectionWatcher() = default;
    // Starts the hook and the capture worker the first time; later calls do nothing.
    virtual void start() = 0;
    // Queues a capture of the current selection that skips the gesture rules and the confidence
    // check; it returns at once.
    virtual void request_forced_capture() = 0;
    // Ends and joins the watcher's threads; safe to call more than once.
    virtual void stop() = 0;
};

}  // namespace marlowen
