#include "platform/linux/desktop_helpers/portal_shortcut.hpp"

#include <gio/gio.h>

#include <string>

#include "app/identity.hpp"

namespace marlowen {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// Where a program outside any sandbox says which desktop entry it is (xdg-desktop-portal 1.19
// and later). Without it GNOME refuses to bind ("invalid app_id"), and KDE names the binding
// after the session instead of the program.
constexpr const char* kRegistryInterface = "org.freedesktop.host.portal.Registry";

// The path the portal gives a request made with `token`, known before the call so that the
// answer, which may come at once, is listened for before it is asked.
std::string request_path(GDBusConnection* bus, const std::string& token) {
    std::string sender = g_dbus_connection_get_unique_name(bus);
    if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
    for (char& c : sender) {
        if (c == '.') c = '_';
    }
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

std::string string_in(GVariant* dictionary, const char* key) {
    GVariant* value = g_variant_lookup_value(dictionary, key, nullptr);
    if (!value) return {};
    std::string text;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
        g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
        text = g_variant_get_string(value, nullptr);
    }
    g_variant_unref(value);
    return text;
}

// The program's one shortcut, as the portal takes a list of them.
GVariant* card_shortcuts() {
    GVariantBuilder shortcut;
    g_variant_builder_init(&shortcut, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&shortcut, "{sv}", "description",
                          g_variant_new_string(PortalShortcut::kDescription));
    g_variant_builder_add(&shortcut, "{sv}", "preferred_trigger",
                          g_variant_new_string(PortalShortcut::kPreferredTrigger));
    GVariantBuilder shortcuts;
    g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
    g_variant_builder_add(&shortcuts, "(s@a{sv})", PortalShortcut::kId,
                          g_variant_builder_end(&shortcut));
    return g_variant_builder_end(&shortcuts);
}

}  // namespace

PortalShortcut::~PortalShortcut() {
    if (!m_bus) return;
    stop_listening();
    g_object_unref(m_bus);
}

void PortalShortcut::start(GDBusConnection* bus, std::function<void()> pressed,
                           std::function<void(State)> settled) {
    if (m_bus || !bus) return;
    m_bus = G_DBUS_CONNECTION(g_object_ref(bus));
    m_pressed = std::move(pressed);
    m_settled = std::move(settled);
    m_state = State::Asking;
    // The registration must come before any other call to the portal; an older portal has no
    // registry, and one that already knows the program (from its scope) refuses a second
    // registration: either way the session is asked for next.
    const std::string app_id(kIdentifier);
    g_dbus_connection_call(
        m_bus, kPortalName, kPortalPath, kRegistryInterface, "Register",
        g_variant_new("(s@a{sv})", app_id.c_str(),
                      g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
        nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            GVariant* reply =
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            if (reply) g_variant_unref(reply);
            static_cast<PortalShortcut*>(data)->create_session();
        },
        this);
}

void PortalShortcut::create_session() {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token",
                          g_variant_new_string(expect(&PortalShortcut::session_created).c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                          g_variant_new_string("marlowen_session"));
    // The portal's first version took the shortcuts with the session (Plasma 5.27 binds them
    // only so); later ones ignore them there and take them with BindShortcuts.
    g_variant_builder_add(&options, "{sv}", "shortcuts", card_shortcuts());
    call("CreateSession", g_variant_new("(@a{sv})", g_variant_builder_end(&options)));
}

// Every portal call answers with a request whose Response signal carries the result. The
// request's path follows from the token the call's options carry, so the answer, which may come
// at once, is listened for before the call is made.
std::string PortalShortcut::expect(Answer answer) {
    const std::string token = "marlowen_" + std::to_string(++m_tokens);
    const std::string path = request_path(m_bus, token);
    m_answer = answer;
    if (m_response_subscription) {
        g_dbus_connection_signal_unsubscribe(m_bus, m_response_subscription);
    }
    m_response_subscription = g_dbus_connection_signal_subscribe(
        m_bus, kPortalName, kRequestInterface, "Response", path.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* signal, gpointer data) {
            auto* self = static_cast<PortalShortcut*>(data);
            if (!g_variant_is_of_type(signal, G_VARIANT_TYPE("(ua{sv})")) || !self->m_answer) {
                return;
            }
            guint32 response = 2;
            GVariant* results = nullptr;
            g_variant_get(signal, "(u@a{sv})", &response, &results);
            const Answer then = self->m_answer;
            self->m_answer = nullptr;
            (self->*then)(response, results);
            g_variant_unref(results);
        },
        this, nullptr);
    return token;
}

void PortalShortcut::call(const char* method, GVariant* parameters, Fallback failed) {
    struct Pending {
        PortalShortcut* self;
        Fallback failed;
    };
    g_dbus_connection_call(
        m_bus, kPortalName, kPortalPath, kShortcutsInterface, method, parameters,
        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            const Pending pending = *static_cast<Pending*>(data);
            delete static_cast<Pending*>(data);
            GVariant* reply =
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            if (reply) {
                g_variant_unref(reply);
                return;
            }
            if (pending.failed) {
                pending.self->m_answer = nullptr;
                (pending.self->*pending.failed)();
                return;
            }
            // No portal, or none that offers global shortcuts: the command stays the way.
            pending.self->give_up(State::Unavailable);
        },
        new Pending{this, failed});
}

void PortalShortcut::session_created(unsigned response, GVariant* results) {
    m_session = string_in(results, "session_handle");
    if (response != 0 || m_session.empty()) {
        give_up(State::Refused);
        return;
    }
    m_activated_subscription = g_dbus_connection_signal_subscribe(
        m_bus, kPortalName, kShortcutsInterface, "Activated", kPortalPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* parameters,
           gpointer data) { static_cast<PortalShortcut*>(data)->activated(parameters); },
        this, nullptr);
    // Plasma 5.27 binds with the session already.
    if (bound_in(results)) {
        set_state(State::Bound);
        return;
    }
    // A binding kept from an earlier start is the user's: asking again would open KDE's
    // settings at every start.
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token",
                          g_variant_new_string(expect(&PortalShortcut::shortcuts_listed).c_str()));
    call("ListShortcuts",
         g_variant_new("(o@a{sv})", m_session.c_str(), g_variant_builder_end(&options)),
         &PortalShortcut::bind);
}

void PortalShortcut::shortcuts_listed(unsigned response, GVariant* results) {
    if (response == 0 && bound_in(results)) {
        set_state(State::Bound);
        return;
    }
    bind();
}

void PortalShortcut::bind() {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token",
                          g_variant_new_string(expect(&PortalShortcut::shortcuts_bound).c_str()));
    call("BindShortcuts", g_variant_new("(o@a(sa{sv})s@a{sv})", m_session.c_str(), card_shortcuts(),
                                        "", g_variant_builder_end(&options)));
}

// Judged by the shortcuts the answer carries, not by its code: GNOME 48 answers 2 while its
// results hold the binding the user just added, and sends Activated for it afterwards.
void PortalShortcut::shortcuts_bound(unsigned, GVariant* results) {
    if (!bound_in(results)) {
        give_up(State::Refused);
        return;
    }
    set_state(State::Bound);
}

void PortalShortcut::set_state(State state) {
    m_state = state;
    if (state != State::Asking && m_settled) m_settled(state);
}

bool PortalShortcut::bound_in(GVariant* results) {
    GVariant* bound = g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"));
    if (!bound) return false;
    bool ours = false;
    GVariantIter iter;
    g_variant_iter_init(&iter, bound);
    const gchar* id = nullptr;
    GVariant* properties = nullptr;
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
        if (std::string(id) == kId) {
            ours = true;
            m_trigger = string_in(properties, "trigger_description");
        }
        g_variant_unref(properties);
    }
    g_variant_unref(bound);
    return ours;
}

void PortalShortcut::activated(GVariant* parameters) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return;
    const gchar* session = nullptr;
    const gchar* id = nullptr;
    g_variant_get(parameters, "(&o&st@a{sv})", &session, &id, nullptr, nullptr);
    if (m_state != State::Bound || m_session != session || std::string(id) != kId) return;
    if (m_pressed) m_pressed();
}

void PortalShortcut::give_up(State state) {
    m_answer = nullptr;
    stop_listening();
    set_state(state);
}

void PortalShortcut::stop_listening() {
    for (unsigned* subscription : {&m_response_subscription, &m_activated_subscription}) {
        if (*subscription) g_dbus_connection_signal_unsubscribe(m_bus, *subscription);
        *subscription = 0;
    }
}

}  // namespace marlowen
