#include "platform/linux/gtk/gtk_main_thread.hpp"

#include <glib.h>

#include <atomic>

namespace marlowen {
namespace {

std::atomic<bool> g_ending{false};

gboolean run_task(gpointer data) {
    if (g_ending.load()) return G_SOURCE_REMOVE;
    auto* task = static_cast<std::function<void()>*>(data);
    try {
        (*task)();
    } catch (...) {
        // A task's failure is swallowed here: no exception may unwind through the main loop.
    }
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void run_on_main(std::function<void()> task) {
    if (g_ending.load()) return;
    // g_main_context_invoke would run the task on a thread of its own when no loop holds the
    // context (after the loop has ended, say): only the running loop's own thread runs it now.
    if (g_main_context_is_owner(g_main_context_default())) {
        run_task(&task);
        return;
    }
    post_to_main(std::move(task));
}

void post_to_main(std::function<void()> task) {
    if (g_ending.load()) return;
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_task, new std::function<void()>(std::move(task)),
                          delete_task);
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

void end_main_tasks() { g_ending.store(true); }

}  // namespace marlowen
