#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>

namespace marlowen {

// Time comes in from outside so that tests can fix it and drive sleeping threads.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() = 0;
    // For waits and deadlines: a change of the wall clock neither ends nor prolongs them.
    virtual std::chrono::steady_clock::time_point steady_now() = 0;
    // Returns false as soon as a stop is requested, true after the full duration.
    virtual bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop) = 0;
};

class SystemClock final : public Clock {
  public:
    std::chrono::system_clock::time_point now() override;
    std::chrono::steady_clock::time_point steady_now() override;
    bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override;
};

// Unix time, truncated; 0 for a clock set before 1970.
std::uint64_t unix_millis(std::chrono::system_clock::time_point time);
std::uint64_t unix_seconds(std::chrono::system_clock::time_point time);

}  // namespace marlowen
