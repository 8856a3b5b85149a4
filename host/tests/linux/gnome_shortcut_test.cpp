// Alt+Shift+E under GNOME's Wayland session, against stand-ins for the desktop portal and the
// GNOME Shell helper on a private session bus: the helper is asked to hold the key only once
// the portal has not bound it, asked again whenever it starts again, and only its word runs
// the card.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/desktop_helpers/gnome_shell_helper.hpp"
#include "platform/linux/desktop_helpers/portal_shortcut.hpp"
#include "platform/linux/desktop_helpers/shortcut_fallback.hpp"
#include "support/temp_dir.hpp"

namespace marlowen {
namespace {

constexpr const char* kShellPath = "/dev/ostravel/Marlowen/Shell";
constexpr const char* kShellInterface = "dev.ostravel.Marlowen.Shell1";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSession = "/org/freedesktop/portal/desktop/session/1_2/marlowen_session";

constexpr const char* kShellXml =
    "<node><interface name='dev.ostravel.Marlowen.Shell1'>"
    "<method name='GrabShortcut'><arg type='b' direction='out'/></method>"
    "<method name='UngrabShortcut'/>"
    "</interface></node>";

constexpr const char* kPortalXml =
    "<node><interface name='org.freedesktop.portal.GlobalShortcuts'>"
    "<method name='CreateSession'><arg type='a{sv}' direction='in'/>"
    "<arg type='o' direction='out'/></method>"
    "<method name='ListShortcuts'><arg type='o' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "<method name='BindShortcuts'><arg type='o' direction='in'/>"
    "<arg type='a(sa{sv})' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>";

GDBusConnection* connect(const gchar* address) {
    return g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

bool request_name(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", name, 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        nullptr);
    if (!reply) return false;
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    return answer == 1;  // the primary owner
}

void release_name(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        nullptr);
    if (reply) g_variant_unref(reply);
}

// Serves `xml`'s one interface at `path`, handing each call to `handle`.
using Handler = std::function<void(const gchar* method, GVariant*, GDBusMethodInvocation*)>;
unsigned serve(GDBusConnection* bus, const char* path, const char* xml, Handler* handle) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable{
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
           GVariant* parameters, GDBusMethodInvocation* invocation,
           gpointer data) { (*static_cast<Handler*>(data))(method, parameters, invocation); },
        nullptr,
        nullptr,
        {}};
    const unsigned id = g_dbus_connection_register_object(bus, path, node->interfaces[0], &vtable,
                                                          handle, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    return id;
}

// The portal's side. In `binds` mode every answer holds the card's binding, however the program
// asks for it; otherwise the session itself is refused, as when the user declines. The first
// answer waits until the test lets it go.
struct FakePortal {
    GDBusConnection* bus = nullptr;
    bool binds = false;
    std::vector<std::string> calls;
    GDBusMethodInvocation* held = nullptr;
    std::string held_token;

    Handler handler = [this](const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation) {
        calls.emplace_back(method);
        GVariant* options =
            g_variant_get_child_value(parameters, g_variant_n_children(parameters) - 1);
        const gchar* token = nullptr;
        const std::string handle =
            g_variant_lookup(options, "handle_token", "&s", &token) ? token : "";
        g_variant_unref(options);
        if (std::string(method) == "CreateSession") {
            held = invocation;
            held_token = handle;
            return;
        }
        respond(invocation, handle, 0);
    };

    void release() {
        respond(held, held_token, binds ? 0 : 1);
        held = nullptr;
    }

    void respond(GDBusMethodInvocation* invocation, const std::string& token, unsigned response) {
        std::string sender = g_dbus_method_invocation_get_sender(invocation) + 1;
        for (char& c : sender) {
            if (c == '.') c = '_';
        }
        const std::string path = std::string(kPortalPath) + "/request/" + sender + "/" + token;
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        if (response == 0) {
            g_variant_builder_add(&results, "{sv}", "session_handle",
                                  g_variant_new_string(kSession));
            GVariantBuilder shortcuts;
            g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
            GVariantBuilder shown;
            g_variant_builder_init(&shown, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&shown, "{sv}", "trigger_description",
                                  g_variant_new_string("Alt+Shift+E"));
            g_variant_builder_add(&shortcuts, "(s@a{sv})", "card", g_variant_builder_end(&shown));
            g_variant_builder_add(&results, "{sv}", "shortcuts", g_variant_builder_end(&shortcuts));
        }
        const std::string caller = g_dbus_method_invocation_get_sender(invocation);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
        g_dbus_connection_emit_signal(
            bus, caller.c_str(), path.c_str(), "org.freedesktop.portal.Request", "Response",
            g_variant_new("(u@a{sv})", response, g_variant_builder_end(&results)), nullptr);
    }
};

// The shell helper's side: holds the key for whoever asks, and says when it fires.
struct FakeShell {
    GDBusConnection* bus = nullptr;
    std::vector<std::string> grabs;  // who asked to grab, in order

    Handler handler = [this](const gchar* method, GVariant*, GDBusMethodInvocation* invocation) {
        if (std::string(method) == "GrabShortcut") {
            grabs.emplace_back(g_dbus_method_invocation_get_sender(invocation));
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", TRUE));
            return;
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    };
};

// Any connection's ShortcutPressed, addressed to `to`.
void press(GDBusConnection* from, const char* to) {
    g_dbus_connection_emit_signal(from, to, kShellPath, kShellInterface, "ShortcutPressed", nullptr,
                                  nullptr);
    g_dbus_connection_flush_sync(from, nullptr, nullptr);
}

class GnomeShortcutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dbus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(m_dbus);
        const gchar* address = g_test_dbus_get_bus_address(m_dbus);
        m_program = connect(address);
        m_shell.bus = connect(address);
        m_portal.bus = connect(address);
        m_stranger = connect(address);
        ASSERT_TRUE(m_program && m_shell.bus && m_portal.bus && m_stranger);
    }
    void TearDown() override {
        for (GDBusConnection* bus : {m_program, m_shell.bus, m_portal.bus, m_stranger}) {
            if (bus) g_object_unref(bus);
        }
        g_test_dbus_down(m_dbus);
        g_object_unref(m_dbus);
    }

    void serve_shell() {
        ASSERT_NE(serve(m_shell.bus, kShellPath, kShellXml, &m_shell.handler), 0u);
        ASSERT_TRUE(request_name(m_shell.bus, kMarlowenShellName));
    }
    void serve_portal(bool binds) {
        m_portal.binds = binds;
        ASSERT_NE(serve(m_portal.bus, kPortalPath, kPortalXml, &m_portal.handler), 0u);
        ASSERT_TRUE(request_name(m_portal.bus, "org.freedesktop.portal.Desktop"));
    }

    // The program's wiring under GNOME's Wayland session: the portal first, the helper when the
    // portal has answered.
    void start_shortcut(GnomeShellHelper& helper, PortalShortcut& portal) {
        helper.start();
        portal.start(
            m_program, [this] { ++m_pressed; },
            [this, &helper](PortalShortcut::State state) {
                shortcut_settled(state, helper, [this] { ++m_pressed; });
            });
    }

    static bool run_until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            g_main_context_iteration(nullptr, FALSE);
        }
        return done();
    }
    static void settle(int ms = 400) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
    }

    GTestDBus* m_dbus = nullptr;
    GDBusConnection* m_program = nullptr;
    GDBusConnection* m_stranger = nullptr;
    FakeShell m_shell;
    FakePortal m_portal;
    int m_pressed = 0;
    testing::TempDir m_home;
};

TEST_F(GnomeShortcutTest, TheHelperHoldsTheKeyOnceThePortalRefusedItAndItsWordRunsTheCard) {
    serve_shell();
    serve_portal(false);
    GnomeShellHelper helper(m_home.path(), m_program);
    PortalShortcut portal;
    start_shortcut(helper, portal);
    const std::string program = g_dbus_connection_get_unique_name(m_program);

    // While the portal has not answered, the helper is not asked.
    ASSERT_TRUE(run_until([&] { return m_portal.held != nullptr; }));
    settle();
    EXPECT_TRUE(m_shell.grabs.empty());
    EXPECT_FALSE(helper.shortcut_grabbed());

    m_portal.release();
    ASSERT_TRUE(run_until([&] { return helper.shortcut_grabbed(); }));
    EXPECT_EQ(portal.state(), PortalShortcut::State::Refused);
    EXPECT_EQ(m_shell.grabs, std::vector<std::string>{program});

    press(m_shell.bus, program.c_str());
    EXPECT_TRUE(run_until([&] { return m_pressed == 1; }));
    // The same signal from any other program is not the shell's word.
    press(m_stranger, program.c_str());
    settle();
    EXPECT_EQ(m_pressed, 1);
}

TEST_F(GnomeShortcutTest, WhereThePortalBindsTheKeyTheHelperIsNotAsked) {
    serve_shell();
    serve_portal(true);
    GnomeShellHelper helper(m_home.path(), m_program);
    PortalShortcut portal;
    start_shortcut(helper, portal);
    ASSERT_TRUE(run_until([&] { return m_portal.held != nullptr; }));
    m_portal.release();
    ASSERT_TRUE(run_until([&] { return portal.state() != PortalShortcut::State::Asking; }));
    EXPECT_EQ(portal.state(), PortalShortcut::State::Bound);
    settle();
    EXPECT_TRUE(m_shell.grabs.empty());
    EXPECT_FALSE(helper.shortcut_grabbed());
    // Were the helper to say the key fired, it would not run the card a second time.
    press(m_shell.bus, g_dbus_connection_get_unique_name(m_program));
    settle();
    EXPECT_EQ(m_pressed, 0);
}

// No portal at all (GNOME 47 and older), and a helper that starts after the program, as at
// login, and again after the screen is unlocked: asked each time it appears.
TEST_F(GnomeShortcutTest, WithoutAPortalTheHelperIsAskedWheneverItStarts) {
    GnomeShellHelper helper(m_home.path(), m_program);
    PortalShortcut portal;
    start_shortcut(helper, portal);
    ASSERT_TRUE(run_until([&] { return portal.state() != PortalShortcut::State::Asking; }));
    EXPECT_EQ(portal.state(), PortalShortcut::State::Unavailable);
    settle();

    serve_shell();
    ASSERT_TRUE(run_until([&] { return helper.shortcut_grabbed(); }));
    EXPECT_EQ(m_shell.grabs.size(), 1u);

    release_name(m_shell.bus, kMarlowenShellName);
    ASSERT_TRUE(run_until([&] { return !helper.shortcut_grabbed(); }));
    // Gone, its last word no longer counts.
    press(m_shell.bus, g_dbus_connection_get_unique_name(m_program));
    settle();
    EXPECT_EQ(m_pressed, 0);

    ASSERT_TRUE(request_name(m_shell.bus, kMarlowenShellName));
    ASSERT_TRUE(run_until([&] { return helper.shortcut_grabbed(); }));
    EXPECT_EQ(m_shell.grabs.size(), 2u);
    press(m_shell.bus, g_dbus_connection_get_unique_name(m_program));
    EXPECT_TRUE(run_until([&] { return m_pressed == 1; }));
}

}  // namespace
}  // namespace marlowen
