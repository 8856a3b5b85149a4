#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/shell_base.hpp"

namespace marlowen {

struct GtkNative {
    GtkWindow* window;
    WebKitWebView* view;
    // The rounded corners its page draws, cut into the window where clear pixels are not shown.
    double corner_radius = 0;
    // No window manager places it (the card under Wayland): it is moved on the X server itself.
    bool unmanaged = false;
};

// The shell on GTK: each window with one web view; events delivered to the pages through the
// bridge; monitors from GDK; folders from the XDG base directories.
class GtkShell final : public ShellBase<GtkNative> {
  public:
    GtkShell() = default;
    GtkShell(const GtkShell&) = delete;
    GtkShell& operator=(const GtkShell&) = delete;
    ~GtkShell() override;
    GtkWindow* window(std::string_view label);
    // The status the event loop ended with.
    int exit_status() const { return m_exit_status; }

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
    // From now on, the card follows the screen's compositing manager as it comes and goes: with
    // one, the page draws on a clear margin; without one, the page is opaque and the window's
    // corners are cut (main thread, each time the pages are made).
    void follow_compositing();
    // The web views and their pages come once the tray is up (`make_pages_now` from the event
    // loop); a window shown before then gets them first, so that it never shows without its page.
    // After `quiet` with every window hidden they go again (`drop`: the views, their context and
    // with them the web and network processes), and come back as they first came: for a window
    // shown, or for a selection the card's page must answer.
    void make_pages_later(std::function<void()> make, std::function<void()> drop,
                          std::chrono::seconds quiet);
    void make_pages_now();
    bool pages_up() const { return m_pages_up; }
    // Whether a selection (the event's JSON) is worth bringing the pages back for, asked only
    // while they are away; without one, every selection brings them. `release` lets go of what
    // the gate holds, once a few quiet seconds have passed or the pages are back.
    void set_selection_gate(std::function<bool(const std::string&)> gate,
                            std::function<void()> release) {
        m_selection_gate = std::move(gate);
        m_release_gate = std::move(release);
    }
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
    void deliver_to_view(GtkNative& native, const std::string& event,
                         const std::string& payload_json) override;
    void event_held(std::string_view label, std::string_view event,
                    const std::string& payload_json) override;
    void page_ready(std::string_view label) override;

  private:
    // Moves the window, and the native one too where no window manager places it.
    void move_window(std::string_view label, GtkWindow* w, int x, int y);
    // Every window hidden: the quiet period starts, unless it runs already.
    void quiet_begins();
    void quiet_ends();
    void drop_pages();
    // A window asked to show while its page is still being made shows once the page has spoken
    // (a blank window would take the keys typed into it), or after a while whatever its page did.
    bool show_when_ready(std::string_view label, bool focus);
    void show_now(std::string_view label, bool focus);
    void show_all_waiting();
    struct WaitingShow {
        std::string label;
        bool focus;
    };
    std::vector<WaitingShow> m_waiting_shows;
    guint m_waiting_source = 0;
    std::function<void()> m_make_pages;
    std::function<void()> m_drop_pages;
    std::function<bool(const std::string&)> m_selection_gate;
    std::function<void()> m_release_gate;
    std::chrono::seconds m_quiet{0};
    bool m_pages_up = false;
    guint m_quiet_source = 0;
    void apply_compositing(std::string_view label);
    static void on_composited_changed(GdkScreen* screen, gpointer shell);
    static void on_card_allocated(GtkWidget* window, GdkRectangle* allocation, gpointer shell);
    static void on_card_loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer shell);
    // A few seconds after the pages are made and after a hide, what their work freed goes back
    // to the system.
    void give_back_heap_soon();

    int m_exit_status = 0;
    bool m_composited = true;
    bool m_following_compositing = false;
    guint m_heap_source = 0;
};

// Sizes the window in logical pixels and keeps the user from resizing it.
void fix_size(GtkWindow* window, int width, int height);

// Gives the window the keyboard focus with a fresh server timestamp, so that a window manager's
// focus-stealing prevention treats it as the user's own request.
void present_now(GtkWindow* window);

}  // namespace marlowen
