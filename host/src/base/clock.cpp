/*
 * Wraps the standard wall and steady clocks and converts wall time into whole Unix milliseconds or
 * seconds.
 */
#include "base/clock.hpp"

#include <condition_variable>
#include <mutex>

namespace marlowen {

std::chrono::system_clock::time_point SystemClock::now() {
    return std::chrono::system_clock::now();
}

std::chrono::steady_clock::time_point SystemClock::steady_now() {
    return std::chrono::steady_clock::now();
}

bool SystemClock::sleep_for(std::chrono::milliseconds duration, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate never holds, so the wait ends only on the timeout or a stop request. The local
    // mutex guards nothing shared; the wait simply requires a lock.
    wake.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

namespace {
template <typename Unit>
std::uint64_t since_epoch(std::chrono::system_clock::time_point time) {
    const auto elapsed = time.time_since_epoch();
    // Times before 1970 give 0. duration_cast truncates, so 1999 ms becomes 1 s.
    if (elapsed.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<Unit>(elapsed).count());
}
}  // namespace

std::uint64_t unix_millis(std::chrono::system_clock::time_point time) {
    return since_epoch<std::chrono::milliseconds>(time);
}

std::uint64_t unix_seconds(std::chrono::system_clock::time_point time) {
    return since_epoch<std::chrono::seconds>(time);
}

}  // namespace marlowen
