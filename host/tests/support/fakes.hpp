#pragma once

// Small fakes of the platform interfaces that record what the core asks of them.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/placement.hpp"
#include "base/clock.hpp"
#include "base/desktop.hpp"
#include "base/files.hpp"
#include "base/shell.hpp"

namespace marlowen::testing {

struct Emission {
    std::optional<std::string> target;  // nothing: every window
    std::string event;
    Json payload;
    // The payload's compact text, for emissions whose members keep their own order.
    std::optional<std::string> ordered_text{};
};

class FakeShell final : public Shell {
  public:
    struct Window {
        bool visible = false;
        bool activatable = false;
        // A window whose native handle cannot be had: style changes and the topmost show fail.
        bool native = true;
        int focused = 0;
        std::optional<Size> logical_size{};
        std::optional<Point> logical_position{};
        std::optional<PhysicalPoint> physical_position{};
        std::optional<Size> physical_size{};
        std::optional<Monitor> monitor{};
        // The system's name for the window (none without a native one); set_window keeps the
        // replaced window's name unless it is given one.
        SystemWindow id = 0;
        double corner_radius = 0;
    };

    // The three windows of the program, all hidden.
    FakeShell();

    // Test-side access; the core's calls lock the same mutex.
    Window window(std::string_view label) const;
    void set_window(std::string_view label, const Window& window);
    void remove_window(std::string_view label);
    std::vector<Emission> emissions() const;
    std::vector<Emission> emissions_of(std::string_view event) const;
    std::vector<std::string> calls() const;
    void clear_calls();
    std::optional<int> exit_status() const;
    // The window that has the keyboard: focusing an activatable window of ours or activating
    // any window gives it the keyboard; hiding the window that has it leaves nobody with it.
    std::optional<SystemWindow> active() const;
    void set_active(std::optional<SystemWindow> window);

    std::vector<Monitor> monitor_list;
    std::optional<Monitor> primary;
    std::optional<std::filesystem::path> roaming;
    std::optional<std::filesystem::path> local;
    // Runs on the emitting thread before an emission to every window is recorded: lets a test
    // step in between an emitter's decision and its broadcast. Set before the core starts.
    std::function<void(std::string_view event, const Json& payload)> before_emit_all;
    // False: a desktop without a compositing manager.
    bool clear_pixels = true;

    // What the core answers a user's close request with; set by the core while it lives.
    CloseHandler close_handler;
    void set_close_handler(CloseHandler handler) override { close_handler = std::move(handler); }

    bool window_exists(std::string_view label) override;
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
    bool shows_clear_pixels(std::string_view label) override;
    void set_corner_radius(std::string_view label, double radius) override;
    std::optional<SystemWindow> active_window() override;
    std::optional<SystemWindow> system_window(std::string_view label) override;
    bool activate_window(SystemWindow window) override;
    bool emit_to(std::string_view label, std::string_view event, const Json& payload) override;
    bool emit_all(std::string_view event, const Json& payload) override;
    bool emit_ordered_to(std::string_view label, std::string_view event,
                         const OrderedJson& payload) override;
    std::vector<Monitor> monitors() override;
    std::optional<Monitor> primary_monitor() override;
    std::optional<std::filesystem::path> roaming_data_dir() override;
    std::optional<std::filesystem::path> local_data_dir() override;
    void exit(int status) override;

  private:
    Window* find(std::string_view label);
    void record(std::string call);

    mutable std::mutex m_mutex;
    std::map<std::string, Window, std::less<>> m_windows;
    std::vector<Emission> m_emissions;
    std::vector<std::string> m_calls;
    std::optional<int> m_exit_status;
    std::optional<SystemWindow> m_active;
};

class FakeDesktop final : public Desktop {
  public:
    std::expected<void, std::string> write_clipboard(std::string_view text) override;
    bool open_url(std::string_view url) override;
    bool set_autostart(bool on) override;
    std::optional<bool> autostart_enabled() override;
    void start_watcher() override;

    std::optional<std::string> clipboard_error;  // when set, writes fail with this text
    bool clipboard_throws = false;               // a facility that breaks its contract
    std::vector<std::string> clipboard;
    std::vector<std::string> opened_urls;
    std::optional<bool> autostart;  // nothing: the facility cannot tell
    int watcher_starts = 0;
};

// A clock whose time moves only when the test says so; sleepers wake when it passes their
// deadline, or when they are stopped.
class FakeClock final : public Clock {
  public:
    explicit FakeClock(std::chrono::system_clock::time_point start);
    std::chrono::system_clock::time_point now() override;
    // Moves with now(): the fake wall clock never jumps.
    std::chrono::steady_clock::time_point steady_now() override;
    bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override;

    void advance(std::chrono::milliseconds step);
    // Waits (in real time, bounded) until this many threads sleep on the clock.
    bool wait_for_sleepers(std::size_t count);
    std::vector<std::chrono::milliseconds> sleeps() const;

  private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::chrono::system_clock::time_point m_now;
    std::size_t m_sleepers = 0;
    std::vector<std::chrono::milliseconds> m_sleeps;
};

// Real files, with every write and removal recorded.
class RecordingFiles final : public Files {
  public:
    explicit RecordingFiles(Files& inner) : m_inner(inner) {}
    std::optional<std::string> read(const std::filesystem::path& file) override;
    std::optional<std::uint64_t> size(const std::filesystem::path& file) override;
    bool create_directories(const std::filesystem::path& dir) override;
    bool replace(const std::filesystem::path& file, std::string_view bytes,
                 FileAccess access) override;
    bool append(const std::filesystem::path& file, std::string_view bytes) override;
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool remove(const std::filesystem::path& file) override;
    void remove_leftovers(const std::filesystem::path& file) override;

    // "replace NAME", "append NAME", "rename NAME", "remove NAME" with the file name only.
    std::vector<std::string> changes() const;
    std::vector<std::string> changes_to(std::string_view name) const;

  private:
    void record(std::string_view what, const std::filesystem::path& file);

    Files& m_inner;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_changes;
};

}  // namespace marlowen::testing
