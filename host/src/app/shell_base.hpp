#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/window_table.hpp"
#include "base/json.hpp"
#include "base/shell.hpp"

namespace marlowen {

// What every backend's shell shares: the windows found by label, the events delivered in the
// order they were emitted, and the windows' answers to losing the focus and to a close request.
// `Native` is the backend's handle set for one window (its native window and web view).
//
// A backend supplies the two things only it can do: run a task on the main thread, and hand an
// event to one window's page there.
template <typename Native>
class ShellBase : public Shell {
  public:
    // Main thread, at start-up, before any other thread runs.
    void add_window(std::string label, Native native) {
        m_windows.push_back(Entry{std::move(label), std::move(native), false, {}});
    }
    // Nothing for a label that names no window. The registry is filled once at start-up, so the
    // pointer stays valid for the whole run.
    Native* native(std::string_view label) {
        for (Entry& entry : m_windows) {
            if (entry.label == label) return &entry.native;
        }
        return nullptr;
    }

    bool window_exists(std::string_view label) override { return native(label) != nullptr; }

    bool emit_to(std::string_view label, std::string_view event, const Json& payload) override {
        if (label.empty() || native(label) == nullptr) return false;
        deliver(std::string(label), std::string(event), to_compact_json(payload));
        return true;
    }
    bool emit_all(std::string_view event, const Json& payload) override {
        deliver(std::string(), std::string(event), to_compact_json(payload));
        return true;
    }
    bool emit_ordered_to(std::string_view label, std::string_view event,
                         const OrderedJson& payload) override {
        if (label.empty() || native(label) == nullptr) return false;
        deliver(std::string(label), std::string(event), to_compact_json(payload));
        return true;
    }

    void page_spoke(std::string_view label) override {
        for (Entry& entry : m_windows) {
            if (entry.label != label || entry.spoke) continue;
            entry.spoke = true;
            for (const auto& [event, payload] : entry.held)
                deliver_to_view(entry.native, event, payload);
            entry.held.clear();
            page_ready(entry.label);
        }
    }
    // No window of the program is up: the quiet period may run.
    bool every_window_hidden() {
        for (const Entry& entry : m_windows) {
            if (is_visible(entry.label).value_or(false)) return false;
        }
        return true;
    }
    // Whether the window's page has spoken since its pages were last made.
    bool page_has_spoken(std::string_view label) const {
        for (const Entry& entry : m_windows) {
            if (entry.label == label) return entry.spoke;
        }
        return false;
    }

    // The backend has dropped every page (main thread): each must speak again before it is
    // handed events.
    void pages_gone() {
        for (Entry& entry : m_windows) entry.spoke = false;
    }

    // The backend's window lost the focus (main thread): a transient panel hides.
    void window_deactivated(std::string_view label) {
        const WindowSpec* spec = window_spec(label);
        if (spec == nullptr || !spec->hides_on_focus_loss) return;
        if (is_visible(label).value_or(false)) hide(label);
    }
    void set_close_handler(CloseHandler handler) override { m_close_handler = std::move(handler); }

    // The user asked to close the window (main thread). Every window lives for the whole run:
    // closing one only hides it, unless the core's handler takes the request (the card, whose
    // state and page go with it). True when the request was answered, so the backend must not
    // close the window itself.
    bool window_close_requested(std::string_view label) {
        if (native(label) == nullptr) return false;
        if (!m_close_handler || !m_close_handler(label)) hide(label);
        return true;
    }

  protected:
    // Queues the task for the main thread, even when called there, so that tasks posted from
    // any thread run in the order in which they were posted.
    virtual void post_to_main(std::function<void()> task) = 0;
    // On the main thread: hands the event (its payload as a JSON text) to the window's page.
    virtual void deliver_to_view(Native& native, const std::string& event,
                                 const std::string& payload_json) = 0;
    // On the main thread: an event for the window `label` was held, its page not having spoken
    // yet; a backend that lets pages go may bring them back for it.
    virtual void event_held(std::string_view, std::string_view, const std::string&) {}
    // On the main thread: the window's page has spoken for the first time since it was made.
    virtual void page_ready(std::string_view) {}

  private:
    // A page still loading has no bridge to take an event: what it would lose (the shortcut
    // pressed at start-up) waits for it instead, up to this many.
    static constexpr std::size_t kMaxHeld = 64;
    static constexpr std::string_view kSettingsEvent = "settings";

    CloseHandler m_close_handler;

    struct Entry {
        std::string label;
        Native native;
        bool spoke = false;
        std::vector<std::pair<std::string, std::string>> held;  // event, payload
    };

    // Always queued, so that events reach the pages in the order they were emitted, whichever
    // thread emitted them: a synchronisation's settings broadcast from its own thread must not
    // arrive after a newer one made on the main thread. `label` empty means every window.
    void deliver(std::string label, std::string event, std::string payload_json) {
        post_to_main([this, label = std::move(label), event = std::move(event),
                      payload = std::move(payload_json)] {
            for (Entry& entry : m_windows) {
                if (!label.empty() && entry.label != label) continue;
                if (entry.spoke) {
                    deliver_to_view(entry.native, event, payload);
                } else {
                    hold(entry, event, payload);
                    if (!label.empty()) event_held(label, event, payload);
                }
            }
        });
    }

    static void hold(Entry& entry, const std::string& event, const std::string& payload) {
        // Each settings event carries the whole record: only the newest means anything to a
        // page that has not read any yet, and a burst of them must not push out the others.
        if (event == kSettingsEvent) {
            std::erase_if(entry.held,
                          [](const auto& held) { return held.first == kSettingsEvent; });
        }
        if (entry.held.size() == kMaxHeld) entry.held.erase(entry.held.begin());
        entry.held.emplace_back(event, payload);
    }

    std::vector<Entry> m_windows;
};

}  // namespace marlowen
