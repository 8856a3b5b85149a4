/*
 * Calls CaptureWorker::handle directly on the test's thread, with FakeSources and an InstantClock,
 * then inspects what FakeShell recorded. Gestures sleep kSettleDelay before they read the
 * foreground app and then the selection. Forced requests skip the delay and may turn to
 * fallback_text. The tests pin the payload's member order, the trimming and length limits, the
 * anchor taken from rectangles or from the pointer, the inBrowsers filter, and the quiet end of
 * gestures in the program's own windows or with unusable text.
 */
#include "watcher/capture_worker.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "app/app_state.hpp"
#include "base/clock.hpp"
#include "support/fakes.hpp"
#include "watcher/fake_sources.hpp"

namespace marlowen::testing {
namespace {

// Sleeps take no time here; the threaded tests drive the real waiting with a fake clock.
class InstantClock final : public Clock {
  public:
    std::chrono::system_clock::time_point now() override { return {}; }
    std::chrono::steady_clock::time_point steady_now() override { return {}; }
    // Records the duration and returns true without waiting.
    bool sleep_for(std::chrono::milliseconds duration, std::stop_token) override {
        sleeps.push_back(duration);
        return true;
    }
    // Each duration the worker asked for, in order, so a test can check whether it slept and for
    // how long.
    std::vector<std::chrono::milliseconds> sleeps;
};

// Requests that carry only a kind and no gesture trace.
const CaptureRequest kGesture{CaptureKind::Gesture};
const CaptureRequest kAltGesture{CaptureKind::GestureWithAlt};
const CaptureRequest kForced{CaptureKind::Forced};

class CaptureWorkerTest : public ::testing::Test {
  protected:
    CaptureWorkerTest() {
        sources.app = AppIdentity{"xterm", "xterm"};
        sources.pointer = ScreenPoint{640, 400};
    }

    // Each call builds a fresh worker, but the shell and sources are fixture members. Emissions
    // and logged calls therefore add up across calls within one test.
    std::vector<Emission> handle(const CaptureRequest& request) {
        CaptureWorker worker([&] { return state.browsers_allowed(); }, shell, clock, sources);
        worker.handle(request, {});
        return shell.emissions();
    }

    AppState state{Json::object()};
    FakeShell shell;
    InstantClock clock;
    FakeSources sources;
};

TEST_F(CaptureWorkerTest, GestureWaitsThenEmitsTheTrimmedSelection) {
    // The rectangles (100,500,80,18) and (100,518,50,18) unite into x 100, y 500, w 80, h 36,
    // because the lower one ends at 518 + 18 = 536.
    sources.selection = SelectedText{"  1730793600 ", {100, 500, 80, 18, 100, 518, 50, 18}};
    const auto out = handle(kGesture);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].target, "card");
    EXPECT_EQ(out[0].event, "selection");
    // The payload is compared as text so that member order is checked too.
    EXPECT_EQ(out[0].ordered_text,
              R"({"text":"1730793600","anchor":{"x":100.0,"y":500.0,"w":80.0,"h":36.0,)"
              R"("physical":true},"force":false,"alt":false,"app":{"name":"xterm","id":"xterm"}})");
    EXPECT_EQ(clock.sleeps, std::vector{kSettleDelay});
    // The identity is taken after the settle delay, the text after the identity.
    EXPECT_EQ(sources.calls(), (std::vector<std::string>{"app", "selection"}));
}

TEST_F(CaptureWorkerTest, ForcedSkipsTheDelayAndMarksForce) {
    sources.selection = SelectedText{"2024-11-05 16:00:00"};
    const auto out = handle(kForced);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(out[0].payload["force"], true);
    EXPECT_EQ(out[0].payload["alt"], false);
    // No rectangle: the box above the pointer.
    EXPECT_EQ(out[0].payload["anchor"],
              Json::parse(R"({"x":640,"y":382,"w":1,"h":18,"physical":true})"));
}

TEST_F(CaptureWorkerTest, AltGestureCarriesAlt) {
    sources.selection = SelectedText{"1730793600"};
    const auto out = handle(kAltGesture);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload["alt"], true);
    EXPECT_EQ(out[0].payload["force"], false);
}

TEST_F(CaptureWorkerTest, BrowserFilterFollowsInBrowsers) {
    struct Case {
        const char* name;
        Json settings;
        bool gesture_passes;
    };
    // For a browser identity, a gesture passes only when inBrowsers is the boolean true. A string
    // "true", a missing member or settings that are not an object all block it. Forced requests
    // pass in every case.
    const std::vector<Case> cases = {
        {"true", Json{{"inBrowsers", true}}, true},
        {"false", Json{{"inBrowsers", false}}, false},
        {"missing", Json::object(), false},
        {"not a boolean", Json{{"inBrowsers", "true"}}, false},
        {"settings not an object", Json(42), false},
    };
    for (const Case& c : cases) {
        for (const auto& request : {kGesture, kForced}) {
            FakeShell fresh;
            AppState settings{c.settings};
            sources.app = AppIdentity{"chromium", "chromium"};
            sources.selection = SelectedText{"1730793600"};
            CaptureWorker worker([&] { return settings.browsers_allowed(); }, fresh, clock,
                                 sources);
            worker.handle(request, {});
            const bool forced = request.kind == CaptureKind::Forced;
            EXPECT_EQ(fresh.emissions().size(), forced || c.gesture_passes ? 1u : 0u)
                << c.name << (forced ? " forced" : " gesture");
        }
    }
    // Other applications pass whatever the setting says.
    state.replace_settings(Json{{"inBrowsers", false}});
    sources.app = AppIdentity{"xterm", "xterm"};
    EXPECT_EQ(handle(kGesture).size(), 1u);
}

TEST_F(CaptureWorkerTest, GesturesInTheProgramsOwnWindowsNeverCount) {
    sources.selection = SelectedText{"1730793600"};
    // The third member marks the identity as one of the program's own windows.
    sources.app = AppIdentity{"marlowen", "marlowen", true};
    EXPECT_TRUE(handle(kGesture).empty());
    EXPECT_TRUE(handle(kAltGesture).empty());
    // The shortcut is the user's explicit request, wherever the selection is.
    EXPECT_EQ(handle(kForced).size(), 1u);
}

TEST_F(CaptureWorkerTest, UnusableSelectionEndsAGestureQuietly) {
    // 350 characters exceed the 300 code point limit, the blank string trims to nothing, and the
    // empty string is empty. A fallback is set for each, yet none is used.
    for (const auto& text : {std::string(350, 'x'), std::string(" \n\t "), std::string()}) {
        sources.selection = SelectedText{text};
        sources.fallback = "1730793600";
        EXPECT_TRUE(handle(kGesture).empty());
    }
    sources.selection.reset();
    EXPECT_TRUE(handle(kGesture).empty());
    // A gesture never asks for the fallback.
    for (const auto& call : sources.calls()) EXPECT_NE(call, "fallback");
}

TEST_F(CaptureWorkerTest, ForcedFallsBackWhenTheSelectionGivesNothing) {
    // Too long, blank, or no selection at all: the fallback's text, at the pointer.
    for (const auto& selection : {std::optional<SelectedText>(SelectedText{std::string(350, 'x')}),
                                  std::optional<SelectedText>(SelectedText{"   ", {1, 2, 3, 4}}),
                                  std::optional<SelectedText>()}) {
        FakeShell fresh;
        sources.selection = selection;
        sources.fallback = " hello\n";
        // A fresh shell per case keeps each case's single emission apart from the others.
        CaptureWorker worker([&] { return state.browsers_allowed(); }, fresh, clock, sources);
        worker.handle(kForced, {});
        const auto out = fresh.emissions();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].payload["text"], "hello");
        // The fallback's anchor is the pointer's box (y 382), even when the blank selection came
        // with the rectangle {1,2,3,4}.
        EXPECT_EQ(out[0].payload["anchor"]["y"], 382);
    }
    // The fallback is held to the same rules.
    sources.selection.reset();
    sources.fallback = std::string(350, 'x');
    EXPECT_TRUE(handle(kForced).empty());
    sources.fallback.reset();
    EXPECT_TRUE(handle(kForced).empty());
}

TEST_F(CaptureWorkerTest, UnknownPointerAndNaNRectangles) {
    sources.pointer.reset();
    // With no pointer and no whole rectangle, the anchor is the unknown-pointer box at 0, -18, and
    // it carries known false.
    sources.selection = SelectedText{"1730793600", {1, 2, 3}};  // fewer than four values
    auto out = handle(kForced);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload["anchor"],
              Json::parse(R"({"x":0,"y":-18,"w":1,"h":18,"physical":true,"known":false})"));

    // NaN coordinates pass through the union and are written as null in the payload.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    FakeShell fresh;
    sources.selection = SelectedText{"1730793600", {nan, nan, nan, nan}};
    CaptureWorker worker([&] { return state.browsers_allowed(); }, fresh, clock, sources);
    worker.handle(kGesture, {});
    ASSERT_EQ(fresh.emissions().size(), 1u);
    EXPECT_EQ(*fresh.emissions()[0].ordered_text,
              R"({"text":"1730793600","anchor":{"x":null,"y":null,"w":null,"h":null,)"
              R"("physical":true},"force":false,"alt":false,"app":{"name":"xterm","id":"xterm"}})");
}

TEST_F(CaptureWorkerTest, UnknownApplicationIsNoBrowser) {
    // The default settings leave inBrowsers missing, which blocks browsers. The gesture still
    // passes, so an empty identity is not taken for a browser.
    sources.app = AppIdentity{};
    sources.selection = SelectedText{"1730793600"};
    const auto out = handle(kGesture);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload["app"], Json::parse(R"({"name":"","id":""})"));
}

}  // namespace
}  // namespace marlowen::testing
