/*
 * Runs tasks on the GLib default main context. Each task is boxed as a heap std::function, run
 * once by run_task and freed by delete_task when its source is done.
 */
#include "platform/linux/gtk_main_thread.hpp"

#include <glib.h>

namespace marlowen {
namespace {

gboolean run_task(gpointer data) {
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
    // A null context means the default one; on its owning thread the task runs before this
    // returns.
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task,
                               new std::function<void()>(std::move(task)), delete_task);
}

void post_to_main(std::function<void()> task) {
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_task, new std::function<void()>(std::move(task)),
                          delete_task);
    // The context holds its own reference once attached, so ours is dropped.
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

}  // namespace marlowen
