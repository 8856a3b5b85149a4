/*
 * Follows the compositor's windows through the wlr foreign-toplevel protocol, bound on a
 * WlDataControl connection, to tell which window is active and its app_id. Each handle's app_id
 * and state events only set pending values, which its done event commits, so a window's changes
 * become visible together. Closed windows are destroyed and dropped from the list. Every access to
 * the list holds m_mutex, so focused_app_id can be asked while event dispatch changes it.
 */
#include "platform/linux/wayland/wl_toplevels.hpp"

#include <wayland-client.h>
#include <wlr_foreign_toplevel_management_unstable_v1.h>

#include <algorithm>
#include <cstdint>

#include "platform/linux/wayland/wl_data_control.hpp"

namespace marlowen {
namespace {

using Manager = zwlr_foreign_toplevel_manager_v1;
using Handle = zwlr_foreign_toplevel_handle_v1;

// The state event's value for the active window.
constexpr std::uint32_t kActivated = 2;

WlToplevels* self_of(void* data) { return static_cast<WlToplevels*>(data); }

// Only app_id, state, done and closed are used; title and output events are ignored.
const zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {
    .title = [](void*, Handle*, const char*) {},
    .app_id = [](void* data, Handle* handle,
                 const char* app_id) { self_of(data)->on_app_id(handle, app_id); },
    .output_enter = [](void*, Handle*, wl_output*) {},
    .output_leave = [](void*, Handle*, wl_output*) {},
    .state =
        [](void* data, Handle* handle, wl_array* state) {
            bool active = false;
            // The state array holds 32-bit values; the window counts as active if any of them is
            // kActivated, so [1, 2] gives true and an empty array false.
            const auto* values = static_cast<const std::uint32_t*>(state->data);
            for (std::size_t i = 0; i < state->size / sizeof(std::uint32_t); ++i) {
                if (values[i] == kActivated) active = true;
            }
            self_of(data)->on_state(handle, active);
        },
    .done = [](void* data, Handle* handle) { self_of(data)->on_done(handle); },
    .closed = [](void* data, Handle* handle) { self_of(data)->on_closed(handle); },
};

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {
    .toplevel = [](void* data, Manager*, Handle* handle) { self_of(data)->on_toplevel(handle); },
    .finished = [](void* data, Manager*) { self_of(data)->on_finished(); },
};

}  // namespace

std::unique_ptr<WlToplevels> WlToplevels::watch(WlDataControl& connection) {
    // The manager's events, and those of the handles it announces, arrive only as the shared
    // connection is dispatched.
    void* manager = connection.bind(zwlr_foreign_toplevel_manager_v1_interface, 1);
    if (manager == nullptr) return nullptr;
    std::unique_ptr<WlToplevels> self(new WlToplevels(manager));
    zwlr_foreign_toplevel_manager_v1_add_listener(static_cast<Manager*>(manager), &kManagerListener,
                                                  self.get());
    return self;
}

WlToplevels::~WlToplevels() {
    // Handles are destroyed before the manager that announced them.
    for (auto& toplevel : m_toplevels) {
        zwlr_foreign_toplevel_handle_v1_destroy(static_cast<Handle*>(toplevel->proxy));
    }
    if (m_manager) zwlr_foreign_toplevel_manager_v1_destroy(static_cast<Manager*>(m_manager));
}

std::optional<std::string> WlToplevels::focused_app_id() const {
    std::lock_guard lock(m_mutex);
    // The first active window with a non-empty app_id answers; an active window without one is
    // skipped, and no active window gives nothing.
    for (const auto& toplevel : m_toplevels) {
        if (toplevel->active && !toplevel->app_id.empty()) return toplevel->app_id;
    }
    return std::nullopt;
}

WlToplevels::Toplevel* WlToplevels::find(void* proxy) {
    for (auto& toplevel : m_toplevels) {
        if (toplevel->proxy == proxy) return toplevel.get();
    }
    return nullptr;
}

void WlToplevels::on_toplevel(void* proxy) {
    // The listener is attached outside the lock; the handle's events arrive only at a later
    // dispatch, after the entry below is stored.
    zwlr_foreign_toplevel_handle_v1_add_listener(static_cast<Handle*>(proxy), &kHandleListener,
                                                 this);
    std::lock_guard lock(m_mutex);
    m_toplevels.push_back(std::make_unique<Toplevel>(Toplevel{proxy, {}, {}, false, false}));
}

// The changes of a window count together, at its done event.
void WlToplevels::on_app_id(void* proxy, const char* app_id) {
    std::lock_guard lock(m_mutex);
    // A null app_id is stored as empty, which focused_app_id treats as no answer.
    if (Toplevel* toplevel = find(proxy)) toplevel->pending_app_id = app_id ? app_id : "";
}

void WlToplevels::on_state(void* proxy, bool active) {
    std::lock_guard lock(m_mutex);
    if (Toplevel* toplevel = find(proxy)) toplevel->pending_active = active;
}

void WlToplevels::on_done(void* proxy) {
    std::lock_guard lock(m_mutex);
    if (Toplevel* toplevel = find(proxy)) {
        // Only here do the pending values become visible to focused_app_id, so a window's app_id
        // and its active state change together.
        toplevel->app_id = toplevel->pending_app_id;
        toplevel->active = toplevel->pending_active;
    }
}

void WlToplevels::on_closed(void* proxy) {
    // The handle proxy is destroyed and its entry erased, so a closed window can no longer answer
    // focused_app_id.
    zwlr_foreign_toplevel_handle_v1_destroy(static_cast<Handle*>(proxy));
    std::lock_guard lock(m_mutex);
    std::erase_if(m_toplevels, [proxy](const auto& toplevel) { return toplevel->proxy == proxy; });
}

void WlToplevels::on_finished() {
    // Nulling the pointer keeps the destructor from destroying the manager again; the toplevel
    // handles remain until they close or the object is destroyed.
    zwlr_foreign_toplevel_manager_v1_destroy(static_cast<Manager*>(m_manager));
    m_manager = nullptr;
}

}  // namespace marlowen
