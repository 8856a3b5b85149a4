#pragma once

#include <chrono>
#include <stop_token>

#include "watcher/capture_channel.hpp"
#include "watcher/capture_sources.hpp"

namespace marlowen {

class AppState;
class Clock;
class Shell;

// Applications set their selection a moment after the button comes up; a gesture waits this
// long before it reads it.
inline constexpr std::chrono::milliseconds kSettleDelay{60};

// Turns each capture request into at most one `selection` event for the card window. Requests
// that give no usable text end quietly.
class CaptureWorker {
  public:
    CaptureWorker(AppState& state, Shell& shell, Clock& clock, CaptureSources& sources)
        : m_state(state), m_shell(shell), m_clock(clock), m_sources(sources) {}

    // Takes requests one at a time, in arrival order, until the channel closes or a stop is
    // requested.
    void run(CaptureChannel& channel, std::stop_token stop);
    void handle(const CaptureRequest& request, std::stop_token stop);

  private:
    bool browsers_allowed() const;

    AppState& m_state;
    Shell& m_shell;
    Clock& m_clock;
    CaptureSources& m_sources;
};

}  // namespace marlowen
