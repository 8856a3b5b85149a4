#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "watcher/capture_request.hpp"

namespace marlowen {

// Unbounded, first in first out, any number of senders and one receiver (the capture worker).
// It lives closed, is opened once when the worker starts and closed for good when it ends; a
// request sent while it is not open is lost without a word.
class CaptureChannel {
  public:
    void open();
    // Wakes the receiver with nothing; requests still waiting are dropped.
    void close();
    void send(CaptureRequest request);
    // Blocks until a request arrives; nothing once the channel is closed.
    std::optional<CaptureRequest> receive();

  private:
    enum class Phase { NotOpen, Open, Closed };

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<CaptureRequest> m_queue;
    Phase m_phase = Phase::NotOpen;
};

}  // namespace marlowen
