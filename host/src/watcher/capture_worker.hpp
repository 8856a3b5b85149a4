#pragma once

#include <chrono>
#include <functional>
#include <stop_token>

#include "watcher/capture_channel.hpp"
#include "watcher/capture_sources.hpp"

namespace marlowen {

class Clock;
class Shell;

// Applications set their selection a moment after the button comes up; a gesture waits this
// long before it reads it.
inline constexpr std::chrono::milliseconds kSettleDelay{60};

// Whether selections made in browsers count; asked afresh for each capture.
using BrowsersAllowed = std::function<bool()>;

// Turns each capture request into at most one `selection` event for the card window. Requests
// that give no usable text end quietly.
class CaptureWorker {
  public:
    CaptureWorker(BrowsersAllowed browsers_allowed, Shell& shell, Clock& clock,
                  CaptureSources& sources)
        : m_browsers_allowed(std::move(browsers_allowed)),
          m_shell(shell),
          m_clock(clock),
          m_sources(sources) {}

    // Takes requests one at a time, in arrival order, until the channel closes or a stop is
    // requested.
    void run(CaptureChannel& channel, std::stop_token stop);
    void handle(const CaptureRequest& request, std::stop_token stop);

  private:
    BrowsersAllowed m_browsers_allowed;
    Shell& m_shell;
    Clock& m_clock;
    CaptureSources& m_sources;
};

}  // namespace marlowen
