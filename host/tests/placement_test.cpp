/*
 * Pins the placement arithmetic with hand-made monitor layouts. work_area_for picks the monitor
 * whose physical bounds contain an anchor and returns its work area divided by its scale.
 * card_position places a card inside such an area, and popup_position puts the tray popup beside
 * the icon in whole physical pixels. The tests also fix the fallbacks and what NaN, infinity and
 * out-of-range values become.
 */
#include "app/placement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace marlowen {
namespace {

// Each Monitor gives physical bounds, then the work area without the taskbar, then the scale.
// kRight's work area at 1.5 comes back as 1920 / 1.5 = 1280, 2880 / 1.5 = 1920 and 1560 / 1.5 =
// 1040.
const Monitor kPrimary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0};
const Monitor kRight{{1920, 0, 2880, 1620}, {1920, 0, 2880, 1560}, 1.5};
const Monitor kLeft{{-1280, 0, 1280, 1024}, {-1280, 24, 1280, 1000}, 1.0};

void expect_area(const WorkArea& area, Rect rect, double scale) {
    EXPECT_DOUBLE_EQ(area.area.x, rect.x);
    EXPECT_DOUBLE_EQ(area.area.y, rect.y);
    EXPECT_DOUBLE_EQ(area.area.w, rect.w);
    EXPECT_DOUBLE_EQ(area.area.h, rect.h);
    EXPECT_DOUBLE_EQ(area.scale, scale);
}

TEST(WorkArea, TheFirstMonitorHoldingTheAnchorsCorner) {
    const std::vector monitors{kLeft, kPrimary, kRight};
    // 2400 lies in kRight's physical x range of 1920 to 4800, so the result is kRight's work area
    // in logical units.
    expect_area(work_area_for({2400, 600, 120, 27, true}, monitors, kPrimary),
                {1280, 0, 1920, 1040}, 1.5);
    expect_area(work_area_for({-10, 5, 1, 1, true}, monitors, kPrimary), {-1280, 24, 1280, 1000},
                1.0);
    // The right and bottom edges belong to the next monitor; the taskbar strip still counts.
    expect_area(work_area_for({1920, 1050, 1, 1, true}, monitors, kPrimary), {1280, 0, 1920, 1040},
                1.5);
    // A y of 1079 is below the primary's work area, which ends at 1040, but inside its bounds, so
    // the primary is still chosen.
    expect_area(work_area_for({1919, 1079, 1, 1, true}, monitors, kPrimary), {0, 0, 1920, 1040},
                1.0);
}

TEST(WorkArea, ALogicalAnchorIsScaledByEachMonitorInTurn) {
    // 1300 logical is 1950 physical at 1.5, but the primary, tested first at its own scale 1.0,
    // already holds it.
    expect_area(work_area_for({1300, 10, 1, 1, false}, std::vector{kPrimary, kRight}, kPrimary),
                {0, 0, 1920, 1040}, 1.0);
    // With kRight first, 1300 × 1.5 = 1950 and 10 × 1.5 = 15 fall inside its bounds, so it wins
    // before the primary is tried.
    expect_area(work_area_for({1300, 10, 1, 1, false}, std::vector{kRight, kPrimary}, kPrimary),
                {1280, 0, 1920, 1040}, 1.5);
}

TEST(WorkArea, FallsBackToPrimaryThenFirstThenAFixedArea) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector monitors{kRight, kPrimary};
    // (-5000, -5000) lies on no monitor and NaN compares false against every bound, so both take
    // the primary.
    expect_area(work_area_for({-5000, -5000, 1, 1, true}, monitors, kPrimary), {0, 0, 1920, 1040},
                1.0);
    expect_area(work_area_for({nan, nan, 1, 1, true}, monitors, kPrimary), {0, 0, 1920, 1040}, 1.0);
    // Without a primary, the first listed monitor, kRight, is used; with no monitors at all, a
    // fixed 1440 × 900 area at scale 1.0 is used.
    expect_area(work_area_for({-5000, -5000, 1, 1, true}, monitors, std::nullopt),
                {1280, 0, 1920, 1040}, 1.5);
    expect_area(work_area_for({0, 0, 1, 1, true}, {}, std::nullopt), {0, 0, 1440, 900}, 1.0);
}

TEST(CardPosition, AnAnchorNobodyKnowsStandsWhereAUserLooksOnThePrimaryMonitor) {
    const std::vector monitors{kLeft, kPrimary, kRight};
    // Its numbers (the origin) lie on the primary here and on the left monitor in the second
    // layout: the primary is taken either way.
    Anchor unknown{0, -18, 1, 18, true, false};
    for (const auto& layout : {monitors, std::vector{kLeft, kRight, kPrimary}}) {
        const WorkArea area = work_area_for(unknown, layout, kPrimary);
        expect_area(area, {0, 0, 1920, 1040}, 1.0);
        for (const bool pill : {true, false}) {
            const Point at = card_position(400, 300, unknown, pill, area);
            EXPECT_DOUBLE_EQ(at.x, 760) << pill;
            EXPECT_DOUBLE_EQ(at.y, 740.0 / 3) << pill;
        }
    }
    // Larger than the area: from its top-left corner.
    const Point big = card_position(3000, 2000, unknown, false, {{1280, 0, 1920, 1040}, 1.5});
    EXPECT_DOUBLE_EQ(big.x, 1280);
    EXPECT_DOUBLE_EQ(big.y, 0);
}

TEST(CardPosition, APhysicalAnchorIsDividedByTheChosenScale) {
    const WorkArea area{{1280, 0, 1920, 1040}, 1.5};
    // 2400 / 1.5 = 1600 and 120 / 1.5 = 80, so x is the anchor's logical right edge less 4. y is
    // its logical top, 600 / 1.5 = 400, less the card's height, plus 4.
    const Point pill = card_position(40, 40, {2400, 600, 120, 27, true}, true, area);
    EXPECT_DOUBLE_EQ(pill.x, 1600 + 80 - 4);
    EXPECT_DOUBLE_EQ(pill.y, 400 - 40 + 4);
}

TEST(CardPosition, NanOperandsArePassedOverByTheClamp) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const WorkArea area{{0, 0, 1920, 1040}, 1.0};
    const Point at = card_position(400, 300, {nan, nan, 10, 10, false}, false, area);
    EXPECT_DOUBLE_EQ(at.x, 0);
    EXPECT_DOUBLE_EQ(at.y, 0);
    const Point no_size = card_position(nan, nan, {100, 100, 10, 10, false}, false, area);
    EXPECT_DOUBLE_EQ(no_size.x, 86);
    EXPECT_DOUBLE_EQ(no_size.y, 112);
}

TEST(PopupPosition, BesideTheTrayIcon) {
    const Monitor screen{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0};
    // kLower's middle line is 1080 + 540 = 1620 and kUpper's is -540. So 1084 opens below (1084 +
    // 30 = 1114), while 2130 and -30 open above (2130 - 606 = 1524, -30 - 606 = -636). x = 100 +
    // 12 - 190 = -78 is raised to 8.
    const Monitor kLower{{0, 1080, 1920, 1080}, {0, 1080, 1920, 1040}, 1.0};
    const Monitor kUpper{{0, -1080, 1920, 1080}, {0, -1080, 1920, 1040}, 1.0};
    struct Case {
        const char* what;
        Rect tray;
        std::optional<Size> popup;
        std::optional<Monitor> monitor;
        PhysicalPoint expected;
    };
    // For the first case, x = 1800 + 12 - 190 = 1622. The icon is in the lower half, so y = 1050 -
    // 600 - 6 = 444, while a top taskbar gives 4 + 24 + 6 = 34. Without a monitor the split is at
    // 1000: an icon top of 999 opens below and 1000 opens above.
    const Case cases[] = {
        {"taskbar at the bottom", {1800, 1050, 24, 24}, Size{380, 600}, screen, {1622, 444}},
        {"taskbar at the top", {1800, 4, 24, 24}, Size{380, 600}, screen, {1622, 34}},
        {"unknown size: 380 x 600", {1800, 1050, 24, 24}, std::nullopt, screen, {1622, 444}},
        {"no monitor: threshold 1000",
         {1800, 999, 24, 24},
         Size{380, 600},
         std::nullopt,
         {1622, 1029}},
        {"no monitor, below the threshold",
         {1800, 1000, 24, 24},
         Size{380, 600},
         std::nullopt,
         {1622, 394}},
        {"never left of 8", {20, 1050, 24, 24}, Size{380, 600}, screen, {8, 444}},
        {"halves round away from zero", {101, 0, 0, 0.5}, Size{1, 600}, screen, {101, 7}},
        {"negative halves too", {101, 600.5, 0, 0}, Size{1, 1200}, screen, {101, -606}},
        // The threshold is the middle line of the popup's own monitor, wherever that lies.
        {"lower monitor, taskbar at its top",
         {100, 1084, 24, 24},
         Size{380, 600},
         kLower,
         {8, 1114}},
        {"lower monitor, taskbar at its bottom",
         {100, 2130, 24, 24},
         Size{380, 600},
         kLower,
         {8, 1524}},
        {"upper monitor, taskbar at its bottom",
         {100, -30, 24, 24},
         Size{380, 600},
         kUpper,
         {8, -636}},
    };
    for (const Case& c : cases) {
        const PhysicalPoint at = popup_position(c.tray, c.popup, c.monitor);
        EXPECT_EQ(at.x, c.expected.x) << c.what;
        EXPECT_EQ(at.y, c.expected.y) << c.what;
    }
}

TEST(PopupPosition, UnusableNumbersBecomeZeroOrSaturate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const PhysicalPoint a = popup_position({nan, nan, 24, 24}, Size{380, 600}, std::nullopt);
    EXPECT_EQ(a.x, 8);  // the left limit passes over NaN
    EXPECT_EQ(a.y, 0);
    const PhysicalPoint b = popup_position({inf, -inf, 0, 0}, Size{380, 600}, std::nullopt);
    EXPECT_EQ(b.x, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(b.y, std::numeric_limits<std::int32_t>::min());
}

TEST(WindowNumbers, RoundingAndSaturation) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(window_coordinate(nan), 0);
    EXPECT_EQ(window_coordinate(-1e300), -2147483648.0);
    // A fractional in-range coordinate comes back unchanged, and window_extent also lifts
    // negatives to 0.
    EXPECT_EQ(window_coordinate(12.25), 12.25);
    EXPECT_EQ(window_extent(-5), 0);
    EXPECT_EQ(window_extent(nan), 0);
    EXPECT_EQ(window_extent(1e300), 2147483647.0);
}

}  // namespace
}  // namespace marlowen
