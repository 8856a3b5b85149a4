#include "base/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace marlowen {
namespace {

// A 1920 x 1080 primary at scale 1 and, right of it, 2880 x 1620 physical at 1.5: that one spans
// 1280..3200 x 0..1080 logical, overlapping the primary's 0..1920.
const std::vector<Monitor> kTwoMonitors = {
    Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0},
    Monitor{{1920, 0, 2880, 1620}, {1920, 0, 2880, 1560}, 1.5},
};

TEST(LogicalToPhysical, UsesTheScaleOfTheMonitorThePointIsOn) {
    struct Case {
        double x, y;
        std::optional<std::size_t> preferred;
        std::int32_t px, py;
    };
    const Case cases[] = {
        {86, 520, std::nullopt, 86, 520},      // on the primary only
        {86, 520, 1, 86, 520},                 // the preferred one does not hold it
        {1586, 420, 1, 2379, 630},             // in both: the preferred one's own space
        {1586, 420, std::nullopt, 1586, 420},  // in both: the first in the system's order
        {3000, 420, std::nullopt, 4500, 630},  // on the second only
        {100.4, 0.5, std::nullopt, 100, 1},    // rounded to the nearest pixel
        {-50, -50, 0, -100, -100},             // on no monitor: the fallback scale
        {1586, 420, 7, 1586, 420},             // a preferred index out of range is ignored
    };
    for (const Case& c : cases) {
        const PhysicalPoint p = logical_to_physical(kTwoMonitors, c.x, c.y, 2.0, c.preferred);
        EXPECT_EQ(p.x, c.px) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.py) << c.x << "," << c.y;
    }
    const PhysicalPoint none = logical_to_physical({}, 10, 20, 0.0);
    EXPECT_EQ(none.x, 10);
    EXPECT_EQ(none.y, 20);
}

TEST(ToPixel, RoundsHalvesAwayFromZeroAndStaysInRange) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(to_pixel(2.5), 3);
    EXPECT_EQ(to_pixel(-2.5), -3);
    EXPECT_EQ(to_pixel(2.4999), 2);
    EXPECT_EQ(to_pixel(1e300), kMax);
    EXPECT_EQ(to_pixel(-1e300), kMin);
    EXPECT_EQ(to_pixel(1e12), kMax);
    EXPECT_EQ(to_pixel(-1e12), kMin);
    EXPECT_EQ(to_pixel(std::numeric_limits<double>::infinity()), kMax);
    EXPECT_EQ(to_pixel(std::nan("")), 0);
}

}  // namespace
}  // namespace marlowen
