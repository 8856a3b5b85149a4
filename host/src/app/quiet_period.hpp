#pragma once

#include <chrono>

namespace marlowen {

// How long the pages' processes are kept with no window of the program shown: a tray program
// waits almost all day, and a card is asked for a few times an hour.
inline constexpr std::chrono::seconds kQuietPeriod{300};

// The quiet period, unless `setting` (the environment's MARLOWEN_IDLE_AFTER, whole seconds) names
// another: tests and benchmarks shorten it. A value that is not a whole number of seconds from 1
// to one day is not taken.
std::chrono::seconds quiet_period(const char* setting);

}  // namespace marlowen
