#pragma once

#include <functional>

namespace marlowen {

// Runs the task on the GTK main thread: at once when called there while the main loop runs,
// otherwise from the main loop as soon as it is idle. Never on the calling thread when that is
// not the main loop's: GTK and WebKit may be used from the main thread only.
void run_on_main(std::function<void()> task);

// Queues the task for the GTK main loop, even when called there: tasks posted from any thread
// run in the order in which they were posted.
void post_to_main(std::function<void()> task);

// The program is ending (called on the main thread when the quit begins, and again once the
// loop has returned): from now on no task runs, whether queued before or posted later. Replies
// and events for the pages are dropped with them, since no page waits for them any more.
void end_main_tasks();

}  // namespace marlowen
