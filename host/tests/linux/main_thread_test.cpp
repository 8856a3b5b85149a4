// Tasks for the GTK main thread: they run there or not at all, never on the thread that posted
// them, and none runs once the program has begun to end.
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/linux/gtk/gtk_main_thread.hpp"

namespace marlowen {
namespace {

// Runs the default context's loop on this thread until `done` says so (or two seconds pass).
void run_loop_until(const std::function<bool()>& done) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    const gint64 end = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
    struct Watch {
        GMainLoop* loop;
        const std::function<bool()>* done;
        gint64 end;
    } watch{loop, &done, end};
    g_timeout_add(
        5,
        [](gpointer data) -> gboolean {
            auto* w = static_cast<Watch*>(data);
            if ((*w->done)() || g_get_monotonic_time() > w->end) {
                g_main_loop_quit(w->loop);
                return G_SOURCE_REMOVE;
            }
            return G_SOURCE_CONTINUE;
        },
        &watch);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
}

// In this order, in one test: ending is for good, as it is in the program.
TEST(MainThread, TasksRunOnTheLoopsThreadAndNotAtAllOnceTheProgramEnds) {
    const std::thread::id main = std::this_thread::get_id();
    std::atomic<int> ran_here{0};
    std::atomic<int> ran_elsewhere{0};
    const auto record = [&] { (std::this_thread::get_id() == main ? ran_here : ran_elsewhere)++; };

    // While the loop runs, a task from another thread runs on the loop's thread.
    run_loop_until([&, started = false]() mutable {
        if (!started) {
            started = true;
            std::thread([&] { run_on_main(record); }).join();
        }
        return ran_here.load() == 1;
    });
    EXPECT_EQ(ran_here.load(), 1);

    // Once the loop has returned, nobody holds the context: a reply from a worker must still
    // not run on the worker.
    std::thread([&] { run_on_main(record); }).join();
    EXPECT_EQ(ran_elsewhere.load(), 0);

    // The program ends: what was queued, and what comes later, never runs.
    end_main_tasks();
    std::thread([&] { run_on_main(record); }).join();
    post_to_main(record);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_EQ(ran_here.load(), 1);
    EXPECT_EQ(ran_elsewhere.load(), 0);
}

}  // namespace
}  // namespace marlowen
