// Alt+Shift+E and the pointer's place under GNOME's Wayland session, against stand-ins for the
// desktop portal and the GNOME Shell helper on a private session bus: the helper is asked to
// hold the key only once the portal has not bound it, asked again whenever it starts again, and
// only the shell's own connection is heard, whoever else holds the helper's name.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/desktop_helpers/gnome_shell_helper.hpp"
#include "platform/linux/desktop_helpers/portal_shortcut.hpp"
#include "platform/linux/desktop_helpers/session_bus.hpp"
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
    "<method name='GetPointer'><arg type='i' direction='out'/><arg type='i' direction='out'/>"
    "<arg type='u' direction='out'/></method>"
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

// The shell helper's side: holds the key for whoever asks, says when it fires, and tells where
// the pointer is (unless `answers` is off, as when the shell is busy).
struct FakeShell {
    GDBusConnection* bus = nullptr;
    std::vector<std::string> grabs;  // who asked to grab, in order
    ScreenPoint pointer{10, 20};
    bool answers = true;

    Handler handler = [this](const gchar* method, GVariant*, GDBusMethodInvocation* invocation) {
        if (std::string(method) == "GrabShortcut") {
            grabs.emplace_back(g_dbus_method_invocation_get_sender(invocation));
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", TRUE));
            return;
        }
        if (std::string(method) == "GetPointer") {
            if (!answers) {
                g_dbus_method_invocation_return_dbus_error(
                    invocation, "org.freedesktop.DBus.Error.Failed", "busy");
                return;
            }
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(iiu)", pointer.x, pointer.y, 4242u));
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

// Any connection's report that the selection changed with the pointer at `at`.
void primary_changed(GDBusConnection* from, const char* to, ScreenPoint at) {
    g_dbus_connection_emit_signal(from, to, kShellPath, kShellInterface, "PrimaryChanged",
                                  g_variant_new("(iiu)", at.x, at.y, 1u), nullptr);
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
        m_name.reset();
        for (GDBusConnection* bus : {m_program, m_shell.bus, m_portal.bus, m_stranger}) {
            if (bus) g_object_unref(bus);
        }
        g_test_dbus_down(m_dbus);
        g_object_unref(m_dbus);
    }

    // The shell runs on its own connection; the extension, while it runs, answers there too.
    void serve_shell(bool extension_running = true) {
        ASSERT_NE(serve(m_shell.bus, kShellPath, kShellXml, &m_shell.handler), 0u);
        ASSERT_TRUE(request_name(m_shell.bus, kGnomeShellName));
        if (extension_running) {
            ASSERT_TRUE(request_name(m_shell.bus, kMarlowenShellName));
        }
    }
    void serve_portal(bool binds) {
        m_portal.binds = binds;
        ASSERT_NE(serve(m_portal.bus, kPortalPath, kPortalXml, &m_portal.handler), 0u);
        ASSERT_TRUE(request_name(m_portal.bus, "org.freedesktop.portal.Desktop"));
    }

    // The program's wiring under GNOME's Wayland session: the portal first, the helper when the
    // portal has answered.
    void start_shortcut(GnomeShellHelper& helper, PortalShortcut& portal) {
        m_name->own(m_program);
        helper.start(*m_name);
        portal.start(
            m_program, [this] { ++m_pressed; },
            [this, &helper](PortalShortcut::State state) {
                shortcut_settled(state, helper, [this] { ++m_pressed; });
            });
    }

    // Where the helper says the pointer is, asked as the capture worker asks: off the main
    // thread, which serves the stand-ins meanwhile.
    std::optional<ScreenPoint> pointer(GnomeShellHelper& helper) {
        auto asked =
            std::async(std::launch::async, [&helper] { return helper.report().pointer(); });
        run_until(
            [&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return asked.get();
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
    std::optional<ProgramBusName> m_name{std::in_place};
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
    EXPECT_TRUE(run_until([&] { return helper.state() == GnomeShellHelper::State::Active; }));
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

// While the shell has the extension stopped (the lock screen), any program may take the
// extension's name. Nothing it says, and none of its answers, counts: not where the pointer is,
// not which program has the focus, not the key.
TEST_F(GnomeShortcutTest, OnlyTheShellsOwnConnectionIsHeardWhoeverHoldsTheHelpersName) {
    serve_shell(false);
    FakeShell stranger;
    stranger.bus = m_stranger;
    stranger.pointer = ScreenPoint{666, 666};
    ASSERT_NE(serve(m_stranger, kShellPath, kShellXml, &stranger.handler), 0u);
    ASSERT_TRUE(request_name(m_stranger, kMarlowenShellName));

    GnomeShellHelper helper(m_home.path(), m_program);
    m_name->own(m_program);
    helper.start(*m_name);
    helper.grab_shortcut([this] { ++m_pressed; });
    ASSERT_TRUE(run_until([&] { return m_name->owned(); }));
    const std::string program = g_dbus_connection_get_unique_name(m_program);
    settle();
    EXPECT_NE(helper.state(), GnomeShellHelper::State::Active);
    EXPECT_TRUE(stranger.grabs.empty());
    EXPECT_FALSE(helper.shortcut_grabbed());
    EXPECT_EQ(pointer(helper), std::nullopt);
    primary_changed(m_stranger, program.c_str(), ScreenPoint{777, 777});
    press(m_stranger, program.c_str());
    settle();
    EXPECT_EQ(pointer(helper), std::nullopt);
    EXPECT_EQ(m_pressed, 0);

    // The screen unlocked: the extension runs in the shell again, and only the shell is heard.
    release_name(m_stranger, kMarlowenShellName);
    ASSERT_TRUE(request_name(m_shell.bus, kMarlowenShellName));
    ASSERT_TRUE(run_until([&] { return helper.shortcut_grabbed(); }));
    EXPECT_EQ(helper.state(), GnomeShellHelper::State::Active);
    EXPECT_EQ(m_shell.grabs, std::vector<std::string>{program});
    EXPECT_EQ(pointer(helper), (ScreenPoint{10, 20}));
    // When the shell cannot answer at once, its last report stands in; a stranger's does not.
    m_shell.answers = false;
    primary_changed(m_shell.bus, program.c_str(), ScreenPoint{30, 40});
    settle();
    primary_changed(m_stranger, program.c_str(), ScreenPoint{777, 777});
    settle();
    EXPECT_EQ(pointer(helper), (ScreenPoint{30, 40}));
    press(m_stranger, program.c_str());
    settle();
    EXPECT_EQ(m_pressed, 0);
}

// Another program holds the program's own name, so the extension would answer it: the program
// does not queue for the name, says it is taken, and leaves the helper alone.
TEST_F(GnomeShortcutTest, WhenAnotherProgramHoldsTheProgramsNameTheHelperIsNotUsed) {
    serve_shell();
    ASSERT_TRUE(request_name(m_stranger, kMarlowenAppName));
    GnomeShellHelper helper(m_home.path(), m_program);
    std::vector<ProgramBusName::State> seen;
    m_name->on_change([&seen](ProgramBusName::State state) { seen.push_back(state); });
    m_name->own(m_program);
    helper.start(*m_name);
    helper.grab_shortcut([this] { ++m_pressed; });
    ASSERT_TRUE(run_until([&] { return m_name->state() == ProgramBusName::State::Taken; }));
    EXPECT_EQ(seen, (std::vector{ProgramBusName::State::Asking, ProgramBusName::State::Taken}));
    EXPECT_STREQ(ProgramBusName::state_name(m_name->state()), "taken");
    settle();
    EXPECT_EQ(helper.state(), GnomeShellHelper::State::Unavailable);
    EXPECT_TRUE(m_shell.grabs.empty());
    EXPECT_EQ(pointer(helper), std::nullopt);

    // Not waiting in line: the name freed later is not taken behind the user's back.
    release_name(m_stranger, kMarlowenAppName);
    settle();
    EXPECT_EQ(m_name->state(), ProgramBusName::State::Taken);
    EXPECT_TRUE(m_shell.grabs.empty());
}

}  // namespace
}  // namespace marlowen
