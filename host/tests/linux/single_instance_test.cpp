#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/linux/posix/posix_single_instance.hpp"

namespace marlowen {
namespace {

std::string private_display() {
    // A display name no real session uses, so the test never meets a running program.
    return ":test-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

TEST(SingleInstanceTest, TheNameIsPerUserAndDisplayWhateverTheScreen) {
    EXPECT_EQ(instance_socket_name(":1", 1000), instance_socket_name(":1.0", 1000));
    EXPECT_EQ(instance_socket_name("host:10.0", 1000), instance_socket_name("host:10", 1000));
    EXPECT_NE(instance_socket_name(":1", 1000), instance_socket_name(":2", 1000));
    EXPECT_NE(instance_socket_name(":1", 1000), instance_socket_name(":1", 1001));
}

TEST(SingleInstanceTest, ALaterLaunchHandsOverAndTheNameIsFreeOnceTheHolderEnds) {
    const std::string display = private_display();
    {
        auto first = SingleInstance::claim(display);
        ASSERT_TRUE(first.has_value());
        EXPECT_FALSE(SingleInstance::claim(display).has_value()) << "hands over to the first";
    }
    // Nothing is left behind by the first holder.
    EXPECT_TRUE(SingleInstance::claim(display).has_value());
}

TEST(SingleInstanceTest, TheRunningInstanceHearsWhatEachLaunchAskedFor) {
    const std::string display = private_display();
    auto first = SingleInstance::claim(display);
    ASSERT_TRUE(first.has_value());
    std::vector<std::string> heard;
    first->listen([&](std::string_view request) { heard.emplace_back(request); });
    EXPECT_FALSE(SingleInstance::claim(display, SingleInstance::kCardRequest).has_value());
    EXPECT_FALSE(SingleInstance::claim(display).has_value());
    // The hand-overs wait in the listening socket until the main loop turns.
    for (int turn = 0; turn < 100 && heard.size() < 2; ++turn) {
        g_main_context_iteration(nullptr, FALSE);
        if (heard.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"card", "open"}));
}

TEST(SingleInstanceTest, OfLaunchesAtTheSameMomentExactlyOneRuns) {
    const std::string display = private_display();
    std::atomic<int> holders = 0;
    std::atomic<bool> go = false;
    std::vector<std::optional<std::optional<SingleInstance>>> kept(8);
    std::vector<std::thread> launches;
    for (auto& slot : kept) {
        launches.emplace_back([&, &slot = slot] {
            while (!go) std::this_thread::yield();
            slot.emplace(SingleInstance::claim(display));
            if (*slot) ++holders;
        });
    }
    go = true;
    for (auto& launch : launches) launch.join();
    EXPECT_EQ(holders.load(), 1);
}

}  // namespace
}  // namespace marlowen
