/*
 * Feeds timed press and release events through a GestureDetector and counts the captures and card
 * dismissals its hooks report. run stamps events from 1 in order and places them at millisecond
 * offsets from a fixed start. A drag counts only beyond 4 px. A second click counts only when it
 * lands less than 4 px from the first and its release comes no later than the double-click time
 * after the first release. Releases over the card are ignored, and the double-click time is read
 * afresh at each release.
 */
#include "watcher/gesture_detector.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marlowen {
namespace {

using std::chrono::milliseconds;

// The card window covers x >= 1000 in these tests.
bool over_test_card(ScreenPoint p) { return p.x >= 1000; }

struct Step {
    enum { Press, Release } button;
    ScreenPoint point;
    int at_ms;
    bool alt = false;
};

struct Outcome {
    std::vector<CaptureRequest> captures;
    int dismissals = 0;
    int double_click_reads = 0;
};

// double_click_ms lists successive answers of the double_click_time hook; out.double_click_reads
// counts how many were asked for.
Outcome run(const std::vector<Step>& steps, bool card_shown = false,
            std::vector<int> double_click_ms = {500}) {
    Outcome out;
    GestureDetector detector(GestureHooks{
        .over_card = over_test_card,
        .double_click_time =
            [&] {
                // Once the list is used up, its last entry repeats: {500} answers 500 every time,
                // and {200, 800} answers 200 and then 800.
                const auto i = std::min<std::size_t>(
                    static_cast<std::size_t>(out.double_click_reads), double_click_ms.size() - 1);
                ++out.double_click_reads;
                return milliseconds(double_click_ms[i]);
            },
        .card_shown = [&] { return card_shown; },
        .dismiss = [&] { ++out.dismissals; },
        .capture = [&](CaptureRequest r) { out.captures.push_back(std::move(r)); },
    });
    const MonotonicTime start{std::chrono::hours(1)};
    std::uint64_t stamp = 0;
    for (const Step& step : steps) {
        // Stamps count every event, presses and releases alike, so a press's stamp gives its
        // position in the step list.
        const ButtonEvent event{step.point, start + milliseconds(step.at_ms), step.alt, ++stamp};
        if (step.button == Step::Press) {
            detector.on_press(event);
        } else {
            detector.on_release(event);
        }
    }
    return out;
}

// A click: press and release at one point, the release 50 ms after `at_ms`.
std::vector<Step> click(ScreenPoint p, int at_ms) {
    return {{Step::Press, p, at_ms}, {Step::Release, p, at_ms + 50}};
}

std::vector<Step> clicks(std::initializer_list<std::pair<ScreenPoint, int>> list) {
    std::vector<Step> steps;
    for (const auto& [p, at] : list) {
        for (const Step& s : click(p, at)) steps.push_back(s);
    }
    return steps;
}

struct GestureCase {
    std::string name;
    std::vector<Step> steps;
    int gestures;
};

TEST(GestureDetector, TellsGesturesFromOtherClicks) {
    // The drags are 3√2 ≈ 4.24 px and exactly 4 px. In the triple click, the third release comes
    // 200 ms after the second and 1 px away, so it pairs with the second. A click over the card
    // neither counts nor breaks the pairing around it: the third release is 300 ms after the
    // first. Where the press lies does not matter, but a release over the card never counts.
    const std::vector<GestureCase> cases = {
        {"drag of 4.24", {{Step::Press, {100, 100}, 0}, {Step::Release, {103, 103}, 200}}, 1},
        {"drag of exactly 4.0",
         {{Step::Press, {100, 100}, 0}, {Step::Release, {104, 100}, 200}},
         0},
        {"single click", click({100, 100}, 0), 0},
        {"second release 300 ms after the first", clicks({{{100, 100}, 0}, {{100, 100}, 300}}), 1},
        {"second release exactly at the double-click time",
         clicks({{{100, 100}, 0}, {{100, 100}, 500}}), 1},
        {"second release 600 ms after the first", clicks({{{100, 100}, 0}, {{100, 100}, 600}}), 0},
        {"second click 3 px away", clicks({{{100, 100}, 0}, {{103, 100}, 200}}), 1},
        {"second click exactly 4 px away", clicks({{{100, 100}, 0}, {{100, 104}, 200}}), 0},
        {"triple click: the second and third count",
         clicks({{{100, 100}, 0}, {{100, 100}, 200}, {{101, 100}, 400}}), 2},
        {"a click over the card leaves the release record alone",
         clicks({{{100, 100}, 0}, {{1200, 100}, 100}, {{100, 100}, 300}}), 1},
        {"press over the card, release 50 px away outside it",
         {{Step::Press, {1010, 100}, 0}, {Step::Release, {960, 100}, 200}},
         1},
        {"drag that ends over the card",
         {{Step::Press, {900, 100}, 0}, {Step::Release, {1100, 100}, 200}},
         0},
    };
    for (const GestureCase& c : cases) {
        EXPECT_EQ(run(c.steps).captures.size(), static_cast<std::size_t>(c.gestures)) << c.name;
    }
}

TEST(GestureDetector, RequestCarriesKindAndTrace) {
    const Outcome drag = run({{Step::Press, {100, 100}, 0}, {Step::Release, {160, 120}, 200}});
    ASSERT_EQ(drag.captures.size(), 1u);
    EXPECT_EQ(drag.captures[0].kind, CaptureKind::Gesture);
    ASSERT_TRUE(drag.captures[0].gesture);
    EXPECT_EQ(drag.captures[0].gesture->press, (ScreenPoint{100, 100}));
    EXPECT_EQ(drag.captures[0].gesture->release, (ScreenPoint{160, 120}));
    EXPECT_TRUE(drag.captures[0].gesture->drag);
    EXPECT_EQ(drag.captures[0].gesture->press_stamp, 1u);

    const Outcome twice = run(clicks({{{100, 100}, 0}, {{100, 100}, 200}}));
    ASSERT_EQ(twice.captures.size(), 1u);
    EXPECT_FALSE(twice.captures[0].gesture->drag);
    // The steps are press 1, release 2, press 3, so the double click reports the second press.
    EXPECT_EQ(twice.captures[0].gesture->press_stamp, 3u);  // the second press

    const Outcome alt =
        run({{Step::Press, {100, 100}, 0}, {Step::Release, {160, 100}, 200, /*alt=*/true}});
    ASSERT_EQ(alt.captures.size(), 1u);
    EXPECT_EQ(alt.captures[0].kind, CaptureKind::GestureWithAlt);
}

TEST(GestureDetector, ReadsTheDoubleClickTimeOnEveryRelease) {
    // The user lengthens the double-click time between the two clicks.
    const Outcome out = run(clicks({{{100, 100}, 0}, {{100, 100}, 500}}), false, {200, 800});
    EXPECT_EQ(out.double_click_reads, 2);
    EXPECT_EQ(out.captures.size(), 1u);
}

TEST(GestureDetector, DismissesOnlyAShownCardAndOnlyFromOutside) {
    EXPECT_EQ(run({{Step::Press, {100, 100}, 0}}, /*card_shown=*/true).dismissals, 1);
    EXPECT_EQ(run({{Step::Press, {100, 100}, 0}}, /*card_shown=*/false).dismissals, 0);
    // x 1100 is over the test card, so this press comes from inside it.
    EXPECT_EQ(run({{Step::Press, {1100, 100}, 0}}, /*card_shown=*/true).dismissals, 0);
    // A release never dismisses.
    EXPECT_EQ(run({{Step::Release, {100, 100}, 0}}, /*card_shown=*/true).dismissals, 0);
}

TEST(GestureDetector, DistanceDoesNotOverflowFarApartPoints) {
    // The span from INT32_MIN to INT32_MAX is 4294967295, which no int32 can hold, so the result
    // shows the difference is not taken in int.
    EXPECT_DOUBLE_EQ(distance({INT32_MIN, 0}, {INT32_MAX, 0}), 4294967295.0);
}

}  // namespace
}  // namespace marlowen
