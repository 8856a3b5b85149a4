#include "platform/linux/desktop_helpers/session_bus.hpp"

#include <gio/gio.h>

namespace marlowen {

unsigned own_program_bus_name(GDBusConnection* bus) {
    return g_bus_own_name_on_connection(bus, kMarlowenAppName, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                        nullptr, nullptr, nullptr);
}

}  // namespace marlowen
