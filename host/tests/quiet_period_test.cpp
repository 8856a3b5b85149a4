/*
 * Checks that quiet_period accepts a plain decimal count of seconds from 1 to 86400. An unset,
 * empty, signed, suffixed, padded, fractional, zero, too large or overflowing setting gives
 * kQuietPeriod.
 */
#include "app/quiet_period.hpp"

#include <gtest/gtest.h>

namespace marlowen {
namespace {

TEST(QuietPeriod, TakesWholeSecondsFromOneToADayAndOtherwiseKeepsTheDefault) {
    using std::chrono::seconds;
    const struct {
        const char* setting;
        seconds expected;
    } cases[] = {
        {nullptr, kQuietPeriod},
        {"", kQuietPeriod},
        {"2", seconds(2)},
        {"86400", seconds(86400)},
        {"86401", kQuietPeriod},
        {"0", kQuietPeriod},
        {"-5", kQuietPeriod},
        {"5s", kQuietPeriod},
        {" 5", kQuietPeriod},
        {"1.5", kQuietPeriod},
        {"99999999999999999999", kQuietPeriod},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quiet_period(c.setting), c.expected) << (c.setting ? c.setting : "(unset)");
    }
}

}  // namespace
}  // namespace marlowen
