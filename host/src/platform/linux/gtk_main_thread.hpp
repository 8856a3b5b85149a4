#pragma once

#include <functional>

namespace marlowen {

// Runs the task on the GTK main thread: at once when called there, otherwise from the main loop
// as soon as it is idle. Tasks posted after the loop has ended never run.
void run_on_main(std::function<void()> task);

// Queues the task for the GTK main loop, even when called there: tasks posted from any thread
// run in the order in which they were posted.
void post_to_main(std::function<void()> task);

}  // namespace marlowen
