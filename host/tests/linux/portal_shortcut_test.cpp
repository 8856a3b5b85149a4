// The card's shortcut through the desktop portal, against a stand-in portal on a private session
// bus: the session, the binding asked for, the answer, and only the program's own shortcut of
// its own session firing the card.

#include "platform/linux/desktop_helpers/portal_shortcut.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace marlowen {
namespace {

// A current portal (1.19 and later): the registry, and ListShortcuts.
constexpr const char* kXml =
    "<node><interface name='org.freedesktop.portal.GlobalShortcuts'>"
    "<method name='CreateSession'><arg type='a{sv}' direction='in'/>"
    "<arg type='o' direction='out'/></method>"
    "<method name='BindShortcuts'><arg type='o' direction='in'/>"
    "<arg type='a(sa{sv})' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "<method name='ListShortcuts'><arg type='o' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface>"
    "<interface name='org.freedesktop.host.portal.Registry'>"
    "<method name='Register'><arg type='s' direction='in'/><arg type='a{sv}' direction='in'/>"
    "</method></interface></node>";
// An older one, as Debian 12's: neither.
constexpr const char* kOldXml =
    "<node><interface name='org.freedesktop.portal.GlobalShortcuts'>"
    "<method name='CreateSession'><arg type='a{sv}' direction='in'/>"
    "<arg type='o' direction='out'/></method>"
    "<method name='BindShortcuts'><arg type='o' direction='in'/>"
    "<arg type='a(sa{sv})' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>";

// The session path the fake hands out from CreateSession. Activations that carry it count as the
// program's own session, and any other path stands for a stranger's.
constexpr const char* kSession = "/org/freedesktop/portal/desktop/session/1_2/marlowen_session";

// The portal's side: answers each call with its request's path, then the request's Response.
struct FakePortal {
    GDBusConnection* bus = nullptr;
    unsigned bind_response = 0;  // BindShortcuts' code: 0 granted, 1 cancelled, 2 other
    // The ids BindShortcuts answers with, and those ListShortcuts finds kept from before.
    std::vector<std::string> granted{"card"};
    std::vector<std::string> kept;
    // Method names in the order they arrived. The list is not cleared between serve() calls, so it
    // grows over every case in a test.
    std::vector<std::string> calls;
    // The last values the fake saw: the app id from Register, and the trigger, description and
    // session from BindShortcuts.
    std::string registered;
    std::string asked_trigger;
    std::string asked_description;
    std::string asked_session;

    // "&s" borrows the string from `options`, so it is copied into a std::string at once. An
    // options dict with no handle_token gives "".
    static std::string token_of(GVariant* options) {
        const gchar* token = nullptr;
        return g_variant_lookup(options, "handle_token", "&s", &token) ? token : "";
    }

    // Replies with the request path first and emits Response afterwards, the order a real portal
    // uses. The signal goes only to the caller, because the caller is the destination.
    void respond(GDBusMethodInvocation* invocation, const std::string& token, unsigned response,
                 GVariant* results) {
        // The sender's unique name without its leading colon, with dots turned into underscores:
        // ":1.42" becomes "1_42", which gives
        // /org/freedesktop/portal/desktop/request/1_42/<token>.
        std::string sender = g_dbus_method_invocation_get_sender(invocation) + 1;
        for (char& c : sender) {
            if (c == '.') c = '_';
        }
        const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
        // g_variant_new with "@a{sv}" takes `results` as a floating value, so callers hand over
        // fresh builder output and do not unref it.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
        g_dbus_connection_emit_signal(bus, g_dbus_method_invocation_get_sender(invocation),
                                      path.c_str(), "org.freedesktop.portal.Request", "Response",
                                      g_variant_new("(u@a{sv})", response, results), nullptr);
    }

    // Builds the results dict {"shortcuts": a(sa{sv})}, and every id in it shows the trigger
    // description "Alt+Shift+E". For example, {"card"} gives one entry ("card",
    // {trigger_description: "Alt+Shift+E"}). An empty list still gives the key, holding an empty
    // array.
    static GVariant* shortcuts_of(const std::vector<std::string>& ids) {
        GVariantBuilder bound;
        g_variant_builder_init(&bound, G_VARIANT_TYPE("a(sa{sv})"));
        for (const std::string& id : ids) {
            GVariantBuilder shown;
            g_variant_builder_init(&shown, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&shown, "{sv}", "trigger_description",
                                  g_variant_new_string("Alt+Shift+E"));
            g_variant_builder_add(&bound, "(s@a{sv})", id.c_str(), g_variant_builder_end(&shown));
        }
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&results, "{sv}", "shortcuts", g_variant_builder_end(&bound));
        return g_variant_builder_end(&results);
    }

    // Every declared method arrives here, and the name alone picks the branch.
    void handle(const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
        calls.emplace_back(method);
        if (std::string(method) == "Register") {
            const gchar* app_id = nullptr;
            // Passing nullptr for the dict skips it. Register has no out arguments, so it is
            // answered with an empty reply.
            g_variant_get(parameters, "(&s@a{sv})", &app_id, nullptr);
            registered = app_id;
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        if (std::string(method) == "ListShortcuts") {
            const gchar* session = nullptr;
            GVariant* options = nullptr;
            // ListShortcuts always answers with code 0 and the `kept` ids, so an empty `kept`
            // means no earlier binding was found.
            g_variant_get(parameters, "(&o@a{sv})", &session, &options);
            respond(invocation, token_of(options), 0, shortcuts_of(kept));
            g_variant_unref(options);
            return;
        }
        if (std::string(method) == "CreateSession") {
            // CreateSession's only argument is its options dict. The results name kSession as the
            // session handle, and the test later expects BindShortcuts to be asked with that same
            // path.
            GVariant* options = g_variant_get_child_value(parameters, 0);
            const std::string token = token_of(options);
            g_variant_unref(options);
            GVariantBuilder results;
            g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&results, "{sv}", "session_handle",
                                  g_variant_new_string(kSession));
            respond(invocation, token, 0, g_variant_builder_end(&results));
            return;
        }
        // Any method not matched above is BindShortcuts, the only other one the interfaces
        // declare.
        const gchar* session = nullptr;
        GVariant* shortcuts = nullptr;
        GVariant* options = nullptr;
        // The parent-window string is skipped through nullptr. Session and shortcuts are taken so
        // the test can see what was asked.
        g_variant_get(parameters, "(&o@a(sa{sv})&s@a{sv})", &session, &shortcuts, nullptr,
                      &options);
        asked_session = session;
        GVariantIter iter;
        g_variant_iter_init(&iter, shortcuts);
        const gchar* id = nullptr;
        GVariant* properties = nullptr;
        // When several shortcuts are asked for, the last one's trigger and description overwrite
        // the earlier ones.
        while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
            const gchar* text = nullptr;
            if (g_variant_lookup(properties, "preferred_trigger", "&s", &text))
                asked_trigger = text;
            if (g_variant_lookup(properties, "description", "&s", &text)) {
                asked_description = text;
            }
            g_variant_unref(properties);
        }
        // The answer uses bind_response and `granted` whatever was asked, so a test can pair any
        // code with any ids.
        respond(invocation, token_of(options), bind_response, shortcuts_of(granted));
        g_variant_unref(shortcuts);
        g_variant_unref(options);
    }

    // Broadcasts Activated from the portal object with this session and id, a timestamp of 1 and
    // empty options. The program must filter by session and id itself.
    void activate(const char* session, const char* id) {
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_dbus_connection_emit_signal(
            bus, nullptr, "/org/freedesktop/portal/desktop",
            "org.freedesktop.portal.GlobalShortcuts", "Activated",
            g_variant_new("(ost@a{sv})", session, id, guint64{1}, g_variant_builder_end(&options)),
            nullptr);
        // Flushes so the signal has left this connection before the test starts turning the loop
        // to wait for it.
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
};

class PortalShortcutTest : public ::testing::Test {
  protected:
    // A private bus daemon with two connections on it. The portal and the program get separate
    // unique names, so the program's replies and signals come from a distinct sender.
    void SetUp() override {
        m_dbus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(m_dbus);
        const gchar* address = g_test_dbus_get_bus_address(m_dbus);
        m_portal.bus = connect(address);
        m_program = connect(address);
        // A failed ASSERT in SetUp ends the test before its body runs. TearDown still runs, which
        // is why it checks both pointers.
        ASSERT_TRUE(m_portal.bus && m_program);
    }
    // The fake's objects are unregistered before its connection is released, and the bus goes down
    // last.
    void TearDown() override {
        if (m_program) g_object_unref(m_program);
        if (m_portal.bus) {
            withdraw();
            g_object_unref(m_portal.bus);
        }
        g_test_dbus_down(m_dbus);
        g_object_unref(m_dbus);
    }

    // MESSAGE_BUS_CONNECTION makes the connection say Hello to the daemon, giving it the unique
    // name that respond() builds paths from.
    static GDBusConnection* connect(const gchar* address) {
        return g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    }

    // The stand-in takes the portal's name and object.
    void serve(const char* xml = kXml) {
        // Each interface in the XML is registered on the portal's object path with m_portal as
        // user data. Then the well-known portal name is requested, and only the call's success is
        // checked. The vtable can be static because it holds only a capture-less function, and the
        // per-call state comes through `data`.
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
        static const GDBusInterfaceVTable vtable{
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
                static_cast<FakePortal*>(data)->handle(method, parameters, invocation);
            },
            nullptr,
            nullptr,
            {}};
        for (GDBusInterfaceInfo** info = node->interfaces; *info; ++info) {
            m_objects.push_back(
                g_dbus_connection_register_object(m_portal.bus, "/org/freedesktop/portal/desktop",
                                                  *info, &vtable, &m_portal, nullptr, nullptr));
        }
        g_dbus_node_info_unref(node);
        // Without the name, calls from the program would have no owner to reach, which is the case
        // NoPortalMeansUnavailable relies on.
        GVariant* reply = g_dbus_connection_call_sync(
            m_portal.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        ASSERT_NE(reply, nullptr);
        g_variant_unref(reply);
    }

    // Runs the main context until `done` or a generous bound: the bus is a real daemon.
    static bool run_until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            g_main_context_iteration(nullptr, FALSE);
        }
        return done();
    }
    // Lets whatever is under way arrive.
    static void settle() {
        // Used where nothing should happen: with no event to wait for, it turns for a fixed 200 ms
        // so that any stray activation would have been delivered.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
    }

    // GDBus refuses to register the same interface on a path twice, so each serve() in a loop
    // needs the previous registrations withdrawn first.
    void withdraw() {
        for (const unsigned object : m_objects) {
            g_dbus_connection_unregister_object(m_portal.bus, object);
        }
        m_objects.clear();
    }

    GTestDBus* m_dbus = nullptr;
    GDBusConnection* m_program = nullptr;
    FakePortal m_portal;
    // Registration ids from g_dbus_connection_register_object, kept for withdraw().
    std::vector<unsigned> m_objects;
};

// The trigger asked for ("ALT+SHIFT+e") and the one reported afterwards ("Alt+Shift+E") differ:
// the reported one comes from the fake's trigger_description. The state callback is expected to
// fire exactly once, with Bound.
TEST_F(PortalShortcutTest, SaysWhoItIsThenBindsTheCardsShortcutAndFiresOnlyForItsOwnSession) {
    serve();
    int pressed = 0;
    std::vector<PortalShortcut::State> settled;
    PortalShortcut shortcut;
    shortcut.start(
        m_program, [&] { ++pressed; }, [&](auto state) { settled.push_back(state); });
    ASSERT_TRUE(run_until([&] { return shortcut.state() != PortalShortcut::State::Asking; }));
    EXPECT_EQ(shortcut.state(), PortalShortcut::State::Bound);
    EXPECT_EQ(settled, std::vector<PortalShortcut::State>{PortalShortcut::State::Bound});
    EXPECT_EQ(m_portal.calls, (std::vector<std::string>{"Register", "CreateSession",
                                                        "ListShortcuts", "BindShortcuts"}));
    EXPECT_EQ(m_portal.registered, "dev.ostravel.marlowen") << "the desktop entry's id";
    EXPECT_EQ(m_portal.asked_session, kSession);
    EXPECT_EQ(m_portal.asked_trigger, "ALT+SHIFT+e");
    EXPECT_EQ(m_portal.asked_description, "Show the time card");
    EXPECT_EQ(shortcut.trigger(), "Alt+Shift+E");

    m_portal.activate(kSession, "card");
    EXPECT_TRUE(run_until([&] { return pressed == 1; }));
    // Of the two activations, one has another id and the other comes from another session's path.
    // Neither may press, so after settling the count stays 1.
    m_portal.activate(kSession, "other");
    m_portal.activate("/org/freedesktop/portal/desktop/session/1_9/someone_else", "card");
    settle();
    EXPECT_EQ(pressed, 1);
}

TEST_F(PortalShortcutTest, ABindingKeptFromAnEarlierStartIsTakenWithoutAskingAgain) {
    serve();
    // ListShortcuts now reports "card", so the expected calls stop before BindShortcuts.
    m_portal.kept = {"card"};
    int pressed = 0;
    PortalShortcut shortcut;
    shortcut.start(m_program, [&] { ++pressed; });
    ASSERT_TRUE(run_until([&] { return shortcut.state() != PortalShortcut::State::Asking; }));
    EXPECT_EQ(shortcut.state(), PortalShortcut::State::Bound);
    EXPECT_EQ(m_portal.calls,
              (std::vector<std::string>{"Register", "CreateSession", "ListShortcuts"}));
    m_portal.activate(kSession, "card");
    EXPECT_TRUE(run_until([&] { return pressed == 1; }));
}

// Judged by the shortcuts the answer holds: GNOME 48 answers code 2 with the user's binding in
// it; a cancelled dialog holds none; a binding of another id is not the card's.
TEST_F(PortalShortcutTest, TheAnswersShortcutsDecideWhateverItsCode) {
    // Each case pairs a Response code with the ids granted. The expected state follows from
    // whether "card" is among the ids, not from the code.
    struct Case {
        unsigned code;
        std::vector<std::string> granted;
        PortalShortcut::State expected;
    };
    const std::vector<Case> cases{
        {2, {"card"}, PortalShortcut::State::Bound},
        {1, {}, PortalShortcut::State::Refused},
        {2, {}, PortalShortcut::State::Refused},
        {0, {"other"}, PortalShortcut::State::Refused},
    };
    for (const Case& c : cases) {
        // Each case gets its own registration and a fresh PortalShortcut, while the fixture's bus
        // and connections are shared. withdraw() at the end frees the path for the next case.
        serve();
        m_portal.bind_response = c.code;
        m_portal.granted = c.granted;
        int pressed = 0;
        PortalShortcut shortcut;
        shortcut.start(m_program, [&] { ++pressed; });
        ASSERT_TRUE(run_until([&] { return shortcut.state() != PortalShortcut::State::Asking; }));
        EXPECT_EQ(shortcut.state(), c.expected) << c.code << " with " << c.granted.size();
        m_portal.activate(kSession, "card");
        settle();
        // An activation of "card" presses only when the case ended Bound. A refused binding must
        // not fire on a later signal.
        EXPECT_EQ(pressed, c.expected == PortalShortcut::State::Bound ? 1 : 0) << c.code;
        withdraw();
    }
}

// kOldXml declares neither Register nor ListShortcuts, and only CreateSession and BindShortcuts
// are expected to arrive at the fake.
TEST_F(PortalShortcutTest, AnOlderPortalWithoutRegistryOrListStillBinds) {
    serve(kOldXml);
    PortalShortcut shortcut;
    shortcut.start(m_program, [] {});
    ASSERT_TRUE(run_until([&] { return shortcut.state() != PortalShortcut::State::Asking; }));
    EXPECT_EQ(shortcut.state(), PortalShortcut::State::Bound);
    EXPECT_EQ(m_portal.calls, (std::vector<std::string>{"CreateSession", "BindShortcuts"}));
}

// No serve(): no one owns the portal name on this bus, and the start is expected to settle on
// Unavailable rather than stay Asking.
TEST_F(PortalShortcutTest, NoPortalMeansUnavailable) {
    PortalShortcut shortcut;
    shortcut.start(m_program, [] {});
    ASSERT_TRUE(run_until([&] { return shortcut.state() != PortalShortcut::State::Asking; }));
    EXPECT_EQ(shortcut.state(), PortalShortcut::State::Unavailable);
}

}  // namespace
}  // namespace marlowen
