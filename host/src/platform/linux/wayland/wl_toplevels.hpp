#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace marlowen {

class WlDataControl;

// The programs' windows as a wlroots compositor lists them to taskbars (the foreign-toplevel
// protocol): which one is active, and its application id. Where no other source names the
// focused program (labwc, wayfire, river), that id is what the browser rule is applied to.
// Events are dispatched on the connection's thread; focused_app_id() may be called from any.
class WlToplevels {
  public:
    // Nothing when the compositor does not offer the protocol.
    static std::unique_ptr<WlToplevels> watch(WlDataControl& connection);
    WlToplevels(const WlToplevels&) = delete;
    WlToplevels& operator=(const WlToplevels&) = delete;
    ~WlToplevels();

    // The active window's application id; nothing when no window is active or it gave none.
    std::optional<std::string> focused_app_id() const;

    // Tied to the protocol's listeners, which reach the object through a plain pointer.
    struct Toplevel {
        void* proxy;
        std::string app_id, pending_app_id;
        bool active = false, pending_active = false;
    };
    void on_toplevel(void* proxy);
    void on_app_id(void* proxy, const char* app_id);
    void on_state(void* proxy, bool active);
    void on_done(void* proxy);
    void on_closed(void* proxy);
    void on_finished();

  private:
    explicit WlToplevels(void* manager) : m_manager(manager) {}
    Toplevel* find(void* proxy);

    void* m_manager;
    mutable std::mutex m_mutex;  // the list, read from the capture thread
    std::vector<std::unique_ptr<Toplevel>> m_toplevels;
};

}  // namespace marlowen
