#pragma once

#include <windows.h>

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
};

struct Win32Native {
    HWND window;
    PageView* view;  // null until the window's web view is attached
};

// The shell on Win32: each window with one web view; events posted to the pages as messages;
// monitors with their work areas and scales; folders from the known-folder calls.
class Win32Shell final : public ShellBase<Win32Native> {
  public:
    // Main thread, at start-up, before any other thread runs.
    void set_view(std::string_view label, PageView* view);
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
};

// The monitor's bounds and work area in physical pixels, and its scale.
std::optional<Monitor> monitor_info(HMONITOR monitor);

}  // namespace marlowen
