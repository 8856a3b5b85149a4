#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/shell_base.hpp"

namespace marlowen {

// What a window's web view does for the shell. Called on the main thread only.
class PageView {
  public:
    virtual ~PageView() = default;
    // Hands a message (a JSON text) to the page.
    virtual void post_message(const std::string& json) = 0;
    // Makes the view fill the window's client area.
    virtual void fit(const RECT& client) = 0;
    // Gives the view the keyboard focus its window just received.
    virtual void take_focus() = 0;

    // What the shell's rest for waiting pages asks of the runtime (Win32Shell::rest_when_quiet).
    // Whether the page is drawn: only while its window is shown.
    virtual void set_visible(bool visible) = 0;
    // Whether the runtime may give back what memory the page can spare; its scripts still run.
    virtual void set_memory_low(bool low) = 0;
    // Pauses the page's scripts and timers until resume(); only a view that is not visible.
    virtual void suspend() = 0;
    virtual void resume() = 0;
};

// How far a window's page rests; each step keeps those before it: a hidden page is not drawn, a
// lowered one also spares memory, a suspended one also runs nothing.
enum class PageRest { kShown, kHidden, kLowered, kSuspended };

struct Win32Native {
    HWND window;
    PageView* view;  // null until the window's web view is attached
    PageRest rest = PageRest::kHidden;
};

// The timer of the quiet period, on the first window of the table.
inline constexpr UINT_PTR kQuietTimer = 1;

// The shell on Win32: each window with one web view; events posted to the pages as messages;
// monitors with their work areas and scales; folders from the known-folder calls.
class Win32Shell final : public ShellBase<Win32Native> {
  public:
    // Main thread, at start-up, before any other thread runs. The view is drawn only while its
    // window is shown.
    void set_view(std::string_view label, PageView* view);
    // From now on (main thread, once the views are attached), a tray program that waits costs
    // little: once every window is hidden the pages spare their memory, and after `quiet` they
    // are suspended. A window is shown, and a page handed a message, only once its page runs
    // again, so that it answers at once.
    void rest_when_quiet(std::chrono::seconds quiet);
    // The quiet period's timer went off (main thread).
    void quiet_period_over();
    // Hands the reply to a call (a JSON text) to the page of `label` (main thread).
    void reply(std::string_view label, const std::string& json);
    HWND window(std::string_view label);
    PageView* view(std::string_view label);

    std::optional<bool> is_visible(std::string_view label) override;
    bool show(std::string_view label) override;
    bool hide(std::string_view label) override;
    bool focus(std::string_view label) override;
    bool center(std::string_view label) override;
    bool set_logical_size(std::string_view label, double w, double h) override;
    bool set_logical_position(std::string_view label, double x, double y) override;
    bool set_physical_position(std::string_view label, std::int32_t x, std::int32_t y) override;
    std::optional<Size> physical_size(std::string_view label) override;
    std::optional<Monitor> window_monitor(std::string_view label) override;
    bool set_activatable(std::string_view label, bool activatable) override;
    bool show_on_top_without_activation(std::string_view label) override;
    std::optional<SystemWindow> active_window() override;
    std::optional<SystemWindow> system_window(std::string_view label) override;
    bool activate_window(SystemWindow window) override;
    std::vector<Monitor> monitors() override;
    std::optional<Monitor> primary_monitor() override;
    std::optional<std::filesystem::path> roaming_data_dir() override;
    std::optional<std::filesystem::path> local_data_dir() override;
    void exit(int status) override;

  protected:
    void post_to_main(std::function<void()> task) override;
    void deliver_to_view(Win32Native& native, const std::string& event,
                         const std::string& payload_json) override;

  private:
    // Brings the page to `to`, in the order the runtime needs: running again before anything
    // else, invisible before it is suspended.
    void rest(Win32Native& page, PageRest to);
    void shown(std::string_view label);
    // What a page is handed reaches it running.
    void hand_over(Win32Native& page, const std::string& json);
    // Every window hidden: the pages spare their memory and the quiet period starts, unless it
    // runs already.
    void quiet_begins();
    void quiet_ends();

    std::optional<std::chrono::seconds> m_quiet;  // unset while the pages do not rest
    bool m_quiet_running = false;
};

// The monitor's bounds and work area in physical pixels, and its scale.
std::optional<Monitor> monitor_info(HMONITOR monitor);

}  // namespace marlowen
