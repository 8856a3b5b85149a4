/*
 * Parses an environment setting into the quiet period, and falls back to kQuietPeriod for null,
 * empty, partly numeric or out-of-range text.
 */
#include "app/quiet_period.hpp"

#include <charconv>
#include <cstring>

namespace marlowen {

std::chrono::seconds quiet_period(const char* setting) {
    constexpr long kLongest = 24L * 60 * 60;
    if (setting == nullptr) return kQuietPeriod;
    const char* end = setting + std::strlen(setting);
    long seconds = 0;
    const auto [at, error] = std::from_chars(setting, end, seconds);
    // For example "30s" stops at 's', so at != end, and "-5" parses but fails seconds < 1.
    if (error != std::errc() || at != end || at == setting || seconds < 1 || seconds > kLongest) {
        return kQuietPeriod;
    }
    return std::chrono::seconds(seconds);
}

}  // namespace marlowen
