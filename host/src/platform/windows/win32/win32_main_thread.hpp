#pragma once

#include <windows.h>

#include <functional>

namespace marlowen {

// The main thread runs the message loop; other threads hand it work through a queue that a
// message-only window drains, so that tasks also run inside the system's modal loops (a menu, a
// window being dragged).
//
// Call init_main_thread() once, on the main thread, before any other call.
bool init_main_thread();
bool on_main_thread();
// The main thread's hidden message-only window, e.g. to own what the system expects a window
// to own (the clipboard's contents); null before init_main_thread().
HWND main_thread_window();

// Queues the task for the main thread, even when called there: tasks posted from any thread run
// in the order in which they were posted. Tasks posted after the loop has ended never run.
void post_to_main(std::function<void()> task);
// Runs the task at once when called on the main thread, otherwise queues it.
void run_on_main(std::function<void()> task);

// Sees every message the loop takes from the thread's queue before it is dispatched; true when
// the handler took it. Other components (a hotkey, a second launch's message) register here, on
// the main thread, before the loop runs.
using MessageHandler = std::function<bool(const MSG&)>;
void add_message_handler(MessageHandler handler);

// Runs the loop until quit_message_loop(); returns the status it was given.
int run_message_loop();
// Pumps messages until `done` holds or the loop is asked to quit; false in the second case.
bool pump_messages_until(const std::function<bool()>& done);
// Ends the loop with this status; callable from any thread.
void quit_message_loop(int status);

}  // namespace marlowen
