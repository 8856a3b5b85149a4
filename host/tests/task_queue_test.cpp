/*
 * Checks the contract of TaskQueue. post stores a task and calls the wake function given to the
 * constructor when a batch starts, and run_pending runs the batch on the caller's thread in the
 * order posted. A task that throws is dropped without stopping the rest, and tasks posted during
 * run_pending wait for the next call. A wake that returns false is tried again by the next post.
 */
#include "base/task_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace marlowen {
namespace {

TEST(TaskQueue, WakesOnceABatchAndRunsTasksInOrder) {
    int wakes = 0;
    TaskQueue queue([&] {
        ++wakes;
        return true;
    });
    std::vector<int> ran;
    queue.post([&] { ran.push_back(1); });
    queue.post([&] { throw std::runtime_error("swallowed"); });
    queue.post([&] { ran.push_back(2); });
    // Three posts but one wake: only a post that starts a new batch wakes.
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(ran.empty());

    queue.run_pending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    // A task posted while the queue runs waits for the next wake.
    queue.post([&] {
        queue.post([&] { ran.push_back(4); });
        ran.push_back(3);
    });
    // The queue was drained, so this post wakes again; the nested post inside run_pending then
    // wakes a third time.
    EXPECT_EQ(wakes, 2);
    queue.run_pending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(wakes, 3);
    queue.run_pending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST(TaskQueue, AFailedWakeIsTriedAgainByTheNextPost) {
    std::vector<bool> answers = {false, true};
    std::size_t wakes = 0;
    TaskQueue queue([&] { return answers.at(wakes++); });
    std::vector<int> ran;
    queue.post([&] { ran.push_back(1); });
    queue.post([&] { ran.push_back(2); });
    queue.post([&] { ran.push_back(3); });
    // The first post's wake fails, so the second post wakes again and succeeds, while the third
    // finds a wake already done.
    EXPECT_EQ(wakes, 2u);
    queue.run_pending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(TaskQueue, TasksFromManyThreadsRunInTheOrderTheyWerePosted) {
    std::atomic<int> wakes{0};
    TaskQueue queue([&] {
        ++wakes;
        return true;
    });
    std::mutex order_mutex;
    std::vector<int> posted;  // the order in which posts happened
    std::vector<int> ran;
    std::atomic<bool> done{false};
    // The owner drains while the posters run and once more after done, so no task posted before
    // done is missed.
    std::thread owner([&] {
        while (!done) queue.run_pending();
        queue.run_pending();
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                const int value = t * 1000 + i;
                // Posting under the same lock that records it fixes which post came first.
                std::lock_guard lock(order_mutex);
                posted.push_back(value);
                queue.post([&ran, value] { ran.push_back(value); });
            }
        });
    }
    for (std::thread& poster : posters) poster.join();
    done = true;
    owner.join();
    // Each post was recorded under the same lock, so the order of ran must match posted exactly
    // across all four threads.
    EXPECT_EQ(ran, posted);
    EXPECT_GE(wakes.load(), 1);
}

}  // namespace
}  // namespace marlowen
