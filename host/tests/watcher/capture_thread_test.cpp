/*
 * Runs a CaptureWorker on its own jthread, fed through a CaptureChannel, with a FakeClock so the
 * settle delay passes only when the test moves the clock. NumberedSources turns each request's
 * press stamp into its text, so the order of emitted texts shows the order in which requests were
 * handled. The tests check that sends before open or after close are dropped, that requests are
 * handled one at a time in arrival order, that a stop request ends a worker asleep in its delay
 * with no emission, and that concurrent senders lose nothing and keep their own order.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/app_state.hpp"
#include "support/fakes.hpp"
#include "watcher/capture_worker.hpp"
#include "watcher/fake_sources.hpp"

namespace marlowen::testing {
namespace {

using std::chrono::milliseconds;

// Answers each request with the text of the request's press stamp, so the order of the events
// shows the order of the requests.
class NumberedSources final : public CaptureSources {
  public:
    AppIdentity foreground_app() override { return {"xterm", "xterm"}; }
    std::optional<SelectedText> selected_text(const CaptureRequest& request) override {
        return SelectedText{std::to_string(request.gesture ? request.gesture->press_stamp : 0)};
    }
    std::optional<std::string> fallback_text(const CaptureRequest&) override { return {}; }
    std::optional<ScreenPoint> cursor() override { return ScreenPoint{1, 1}; }
};

// A drag trace from (0,0) to (9,9) with press stamp n, so NumberedSources makes the emitted text
// the decimal form of n.
CaptureRequest numbered(CaptureKind kind, std::uint64_t n) {
    return CaptureRequest{kind, GestureTrace{{0, 0}, {9, 9}, true, n}};
}

std::vector<std::string> texts(const FakeShell& shell) {
    std::vector<std::string> out;
    for (const auto& e : shell.emissions()) out.push_back(e.payload["text"]);
    return out;
}

// Polls every 5 ms, at most 1000 times (about five seconds), then returns the last check, so a
// timeout fails the caller's ASSERT instead of hanging.
bool wait_until(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(milliseconds(5));
    return done();
}

TEST(CaptureThread, OneAtATimeInArrivalOrderAfterTheSettleDelay) {
    AppState state{Json::object()};
    FakeShell shell;
    FakeClock clock{std::chrono::system_clock::time_point(milliseconds(1'700'000'000'000))};
    NumberedSources sources;
    CaptureChannel channel;
    CaptureWorker worker([&] { return state.browsers_allowed(); }, shell, clock, sources);

    channel.send(numbered(CaptureKind::Forced, 99));  // before the worker's start: lost
    channel.open();
    std::jthread thread([&](std::stop_token stop) { worker.run(channel, stop); });

    channel.send(numbered(CaptureKind::Gesture, 1));
    channel.send(numbered(CaptureKind::Forced, 2));
    channel.send(numbered(CaptureKind::GestureWithAlt, 3));

    // The first gesture sleeps; nothing may come out before the clock passes 60 ms.
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    // 59 ms is one short of the delay. The 20 ms of real sleep gives a worker that woke too early
    // time to emit before the check.
    clock.advance(milliseconds(59));
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_TRUE(shell.emissions().empty());
    clock.advance(milliseconds(1));

    // The forced request needs no clock; the third sleeps again.
    ASSERT_TRUE(wait_until([&] { return shell.emissions().size() == 2; }));
    // The forced request needs no clock and has been emitted. The GestureWithAlt request is now
    // the one asleep, so another 60 ms releases it.
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    EXPECT_EQ(texts(shell), (std::vector<std::string>{"1", "2"}));
    clock.advance(milliseconds(60));
    ASSERT_TRUE(wait_until([&] { return shell.emissions().size() == 3; }));
    EXPECT_EQ(texts(shell), (std::vector<std::string>{"1", "2", "3"}));

    // close ends run's loop so the join returns. The send afterwards must not reach the finished
    // worker.
    channel.close();
    thread.join();
    channel.send(numbered(CaptureKind::Forced, 4));  // after the end: lost
    EXPECT_EQ(shell.emissions().size(), 3u);
}

TEST(CaptureThread, StopEndsAWorkerInTheMiddleOfItsDelay) {
    AppState state{Json::object()};
    FakeShell shell;
    FakeClock clock{std::chrono::system_clock::time_point(milliseconds(0))};
    NumberedSources sources;
    CaptureChannel channel;
    CaptureWorker worker([&] { return state.browsers_allowed(); }, shell, clock, sources);
    channel.open();
    std::jthread thread([&](std::stop_token stop) { worker.run(channel, stop); });
    channel.send(numbered(CaptureKind::Gesture, 1));
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    // The stop is requested while the worker sleeps in its delay. The clock never advanced, so the
    // only way out is the stop, and no emission follows.
    thread.request_stop();
    channel.close();
    thread.join();
    EXPECT_TRUE(shell.emissions().empty());
}

TEST(CaptureThread, ManySendersLoseNothing) {
    CaptureChannel channel;
    channel.open();
    constexpr int kPerSender = 500;
    std::vector<std::jthread> senders;
    for (int s = 0; s < 4; ++s) {
        senders.emplace_back([&channel, s] {
            for (int i = 0; i < kPerSender; ++i) {
                channel.send(
                    numbered(CaptureKind::Gesture, static_cast<std::uint64_t>(s * kPerSender + i)));
            }
        });
    }
    // last[s] is the highest index seen from sender s. stamp / kPerSender recovers the sender and
    // stamp % kPerSender its index; for example, stamp 1203 is sender 2's index 203.
    std::vector<int> last(4, -1);
    for (int n = 0; n < 4 * kPerSender; ++n) {
        const auto r = channel.receive();
        ASSERT_TRUE(r);
        const auto stamp = static_cast<int>(r->gesture->press_stamp);
        // Each sender's requests come out in the order it sent them.
        EXPECT_GT(stamp % kPerSender, last[static_cast<std::size_t>(stamp / kPerSender)]);
        last[static_cast<std::size_t>(stamp / kPerSender)] = stamp % kPerSender;
    }
    // Each sender's final index, 499, arrived, and indices only rose, so all 2000 requests came
    // through in their sender's order.
    for (int v : last) EXPECT_EQ(v, kPerSender - 1);
}

}  // namespace
}  // namespace marlowen::testing
