#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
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

// A launch's connection to the running instance, made by hand: it says `words`, if anything,
// and stays open.
int knock(const std::string& display, const std::string& words) {
    const std::string name = instance_socket_name(display, getuid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    // Not blocking: a full queue refuses rather than waits.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        send(fd, words.data(), words.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(words.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

void turn_until(const std::function<bool()>& done) {
    for (int turn = 0; turn < 500 && !done(); ++turn) {
        g_main_context_iteration(nullptr, FALSE);
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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

// A launch that connects and says nothing is not waited for: the next launch's request is heard
// first, and the silent one counts as a plain launch once its moment has passed.
TEST(SingleInstanceTest, ALaunchThatSaysNothingDoesNotHoldUpTheOthers) {
    const std::string display = private_display();
    auto first = SingleInstance::claim(display);
    ASSERT_TRUE(first.has_value());
    std::vector<std::string> heard;
    first->listen([&](std::string_view request) { heard.emplace_back(request); });
    std::vector<int> silent;
    for (int i = 0; i < 5; ++i) silent.push_back(knock(display, ""));
    const int card = knock(display, "card\n");
    for (int fd : silent) ASSERT_GE(fd, 0);
    ASSERT_GE(card, 0);
    turn_until([&] { return heard.size() == 6; });
    ASSERT_EQ(heard.size(), 6u);
    EXPECT_EQ(heard.front(), "card");
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "open"), 5);
    for (int fd : silent) close(fd);
    close(card);
}

// Another program of the user's knocks again and again and says nothing: the main loop goes on
// turning meanwhile.
TEST(SingleInstanceTest, AFloodOfSilentLaunchesDoesNotStopTheMainLoop) {
    const std::string display = private_display();
    auto first = SingleInstance::claim(display);
    ASSERT_TRUE(first.has_value());
    std::size_t heard = 0;
    first->listen([&](std::string_view) { ++heard; });
    std::atomic<bool> flooding = true;
    std::atomic<bool> stop = false;
    std::thread flood([&] {
        // Each connection stays open, silent, until a couple of hundred later ones were made.
        std::vector<int> open(200, -1);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (std::size_t i = 0; !stop && std::chrono::steady_clock::now() < end; ++i) {
            int& slot = open[i % open.size()];
            if (slot >= 0) close(slot);
            slot = knock(display, "");
            if (slot < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        flooding = false;
        for (int fd : open) {
            if (fd >= 0) close(fd);
        }
    });
    struct Tick {
        std::atomic<bool>* flooding;
        bool fired = false;
        bool while_flooding = false;
    } tick{&flooding};
    const guint source = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
            auto* seen = static_cast<Tick*>(data);
            seen->fired = true;
            seen->while_flooding = seen->flooding->load();
            return G_SOURCE_REMOVE;
        },
        &tick);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The tick's moment has passed while the launches pour in: the next turns must reach it.
    turn_until([&] { return tick.fired; });
    stop = true;
    flood.join();
    if (!tick.fired) g_source_remove(source);
    EXPECT_TRUE(tick.while_flooding);
    // The silent launches still count, each as a plain launch.
    turn_until([&] { return heard > 0; });
    EXPECT_GT(heard, 0u);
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
