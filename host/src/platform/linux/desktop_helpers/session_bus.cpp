/*
 * Holds the program's name on the session bus through GIO. own() asks for it once, without
 * queueing. GIO's acquired and lost callbacks become Owned and Taken, and each real change of
 * state reaches every listener in the order they were added.
 */
#include "platform/linux/desktop_helpers/session_bus.hpp"

#include <gio/gio.h>

#include <utility>

namespace marlowen {

ProgramBusName::~ProgramBusName() {
    if (m_id) g_bus_unown_name(m_id);
}

void ProgramBusName::own(GDBusConnection* bus) {
    // A second call, or a null bus, does nothing.
    if (m_id || !bus) return;
    changed(State::Asking);
    m_id = g_bus_own_name_on_connection(
        bus, kMarlowenAppName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        [](GDBusConnection*, const gchar*, gpointer self) {
            static_cast<ProgramBusName*>(self)->changed(State::Owned);
        },
        [](GDBusConnection*, const gchar*, gpointer self) {
            static_cast<ProgramBusName*>(self)->changed(State::Taken);
        },
        this, nullptr);
}

void ProgramBusName::on_change(std::function<void(State)> changed) {
    if (changed) m_listeners.push_back(std::move(changed));
}

void ProgramBusName::changed(State state) {
    // exchange stores the new state and returns the old one, so a repeated report, such as a
    // second Taken, reaches no listener.
    if (m_state.exchange(state) == state) return;
    for (const auto& listener : m_listeners) listener(state);
}

const char* ProgramBusName::state_name(State state) {
    switch (state) {
        case State::NotAsked:
            return "none";
        case State::Asking:
            return "asking";
        case State::Owned:
            return "owned";
        case State::Taken:
            return "taken";
    }
    return "none";
}

}  // namespace marlowen
