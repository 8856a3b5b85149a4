// The Linux desktop program: GTK windows with WebKitGTK pages, the tray, the global shortcut and
// the selection watcher around the portable core.

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "app/host_core.hpp"
#include "app/identity.hpp"
#include "app/log_file.hpp"
#include "app/paths.hpp"
#include "app/quiet_period.hpp"
#include "app/start_up.hpp"
#include "base/clock.hpp"
#include "pages/embedded_pages.hpp"
#include "platform/linux/account/linux_account_work.hpp"
#include "platform/linux/cli/program_layout.hpp"
#include "platform/linux/desktop_helpers/gnome_shell_helper.hpp"
#include "platform/linux/desktop_helpers/kwin_script.hpp"
#include "platform/linux/desktop_helpers/portal_shortcut.hpp"
#include "platform/linux/desktop_helpers/session_bus.hpp"
#include "platform/linux/desktop_helpers/shortcut_fallback.hpp"
#include "platform/linux/engine/selection_gate.hpp"
#include "platform/linux/gtk/gtk_desktop.hpp"
#include "platform/linux/gtk/gtk_main_thread.hpp"
#include "platform/linux/gtk/gtk_shell.hpp"
#include "platform/linux/gtk/gtk_tray.hpp"
#include "platform/linux/gtk/gtk_windows.hpp"
#include "platform/linux/gtk/wk_pages.hpp"
#include "platform/linux/posix/posix_files.hpp"
#include "platform/linux/posix/posix_single_instance.hpp"
#include "platform/linux/wayland/wl_watcher.hpp"
#include "platform/linux/x11/x11_shortcut.hpp"
#include "platform/linux/x11/x11_watcher.hpp"
#include "watcher/selection_watcher.hpp"

namespace marlowen {
namespace {

std::filesystem::path runtime_dir() {
    const char* runtime = g_get_user_runtime_dir();
    return std::filesystem::path(runtime) / kIdentifier;
}

struct Configuration {
    std::filesystem::path icon_theme;
    // The doubled icons, four times the pixels of the plain ones, are drawn before the tray
    // only for a screen that shows them; elsewhere they follow once the program runs.
    bool doubled_icons = false;
    bool ok = false;
};

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
}

void* materialise(void* data) {
    auto* configuration = static_cast<Configuration*>(data);
    bool ok = true;
    for (const EmbeddedPage& page : embedded_pages()) ok = ok && page_bytes(page.name).has_value();
    ok = ok && write_tray_icons(configuration->icon_theme, false);
    if (configuration->doubled_icons) ok = ok && write_tray_icons(configuration->icon_theme, true);
    configuration->ok = ok;
    return nullptr;
}

// Every page must inflate and the tray's icons must exist before anything is built: on a
// thread of its own with a large stack, as the rest of start-up waits.
int materialise_configuration(Configuration& configuration) {
    pthread_attr_t attributes;
    pthread_t thread;
    if (pthread_attr_init(&attributes) != 0 ||
        pthread_attr_setstacksize(&attributes, kConfigurationStack) != 0 ||
        pthread_create(&thread, &attributes, materialise, &configuration) != 0) {
        fail(std::string(kNoLargeStack));
    }
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
    return configuration.ok ? 0 : kConfigurationUnreadable;
}

bool any_doubled_monitor(GdkDisplay* display) {
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        if (monitor != nullptr && gdk_monitor_get_scale_factor(monitor) > 1) return true;
    }
    return false;
}

// For a screen whose scale changes later: some 20 ms of drawing once per session, after the
// tray is up. A missing doubled icon only makes the tray scale the plain one.
void write_doubled_icons_soon(const Configuration& configuration) {
    if (configuration.doubled_icons) return;
    auto* theme = new std::filesystem::path(configuration.icon_theme);
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) -> gboolean {
            write_tray_icons(*static_cast<std::filesystem::path*>(data), true);
            return G_SOURCE_REMOVE;
        },
        theme, [](gpointer data) { delete static_cast<std::filesystem::path*>(data); });
}

void load_pages_soon(GtkShell& shell, HostCore& core, SelectionGate& gate) {
    shell.set_selection_gate(
        [&core, &gate](const std::string& event) {
            return gate.wants_page(to_compact_json(core.state().settings_snapshot().value), event);
        },
        [&gate] { gate.release(); });
    shell.make_pages_later(
        [&shell, &core] {
            if (auto made = create_pages(shell, core); !made) fail(build_failure(made.error()));
        },
        [&shell] { drop_pages(shell); }, quiet_period(std::getenv("MARLOWEN_IDLE_AFTER")));
    g_idle_add(
        [](gpointer data) -> gboolean {
            static_cast<GtkShell*>(data)->make_pages_now();
            return G_SOURCE_REMOVE;
        },
        &shell);
}

int run(int argc, char** argv) {
    // Read before anything else: the help, the version and a mistyped option touch neither the
    // display nor the running program.
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const CommandLine line =
        read_command_line(arguments, CommandLineOffer{.card = true, .terminal = true});
    if (line.answer) {
        std::fputs(line.answer->text.c_str(), line.answer->to_error_stream ? stderr : stdout);
        return line.answer->status;
    }
    // `marlowen --card`: desktops whose shortcuts no X11 client can grab bind their own key to it.
    const bool card_asked = line.card;
    keep_script_engine_small();
    // The watcher talks to the X server from threads of its own.
    XInitThreads();
    // Under a Wayland session the program runs through XWayland: global input, the selections
    // and the shortcut are X11 facilities.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("Marlowen needs an X11 display: DISPLAY is not set or cannot be opened.\n",
                   stderr);
        return 1;
    }
    GdkDisplay* display = gdk_display_get_default();

    // A second launch hands over before it creates any window.
    auto instance = SingleInstance::claim(
        gdk_display_get_name(display),
        card_asked ? SingleInstance::kCardRequest : SingleInstance::kOpenRequest);
    if (!instance) return 0;

    // One icon set per version, so that a new version never shows an older drawing.
    Configuration configuration{runtime_dir() / ("icons-" + std::string(kVersion)),
                                any_doubled_monitor(display)};
    if (const int status = materialise_configuration(configuration); status != 0) return status;

    SelectionGate gate;
    GtkShell shell;
    // Start at login and a desktop's shortcut name the command users type, which executes this
    // program, rather than the program's private place.
    const auto own = own_executable().value_or(std::filesystem::path(argv[0]));
    const auto executable = front_of(own).value_or(own);
    PosixFiles files;
    const SessionFacts facts = environment_session_facts();
    const SessionKind session = choose_desktop_sources(facts).session;
    SystemClock clock;
    // The desktop helpers answer whoever owns the program's bus name: it is taken for them
    // alone, and a program that cannot have it says so rather than talk to the one that does.
    ProgramBusName bus_name;
    const bool helped = session == SessionKind::Gnome || session == SessionKind::Kde;
    if (helped) {
        bus_name.on_change([&shell, &files, &clock](ProgramBusName::State state) {
            if (state != ProgramBusName::State::Taken) return;
            write_log_line(files, DataPaths::from(shell).log_dir, clock,
                           std::string("bus-name-taken ") + kMarlowenAppName +
                               ": another program holds it; the desktop helpers are not used");
        });
        if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            bus_name.own(bus);
            g_object_unref(bus);
        }
    }
    // GNOME lends where the pointer is and which program has the focus only through our
    // extension of its shell.
    GnomeShellHelper gnome(std::filesystem::path(g_get_user_data_dir()) / "gnome-shell" /
                           "extensions");
    if (session == SessionKind::Gnome) gnome.start(bus_name);
    // KDE Plasma lends them to a script KWin runs for us.
    KWinReporter kwin(runtime_dir());
    if (session == SessionKind::Kde) kwin.start(bus_name);
    PortalShortcut portal;
    GtkDesktop desktop(
        XdgAutostart(std::filesystem::path(g_get_user_config_dir()) / "autostart", executable),
        GtkDesktop::Session{.kind = session,
                            .gnome = session == SessionKind::Gnome ? &gnome : nullptr,
                            .portal = &portal,
                            .bus_name = helped ? &bus_name : nullptr,
                            .files = &files,
                            .executable = executable});
    X11Shortcut shortcut;
    return run_program(StartUpPieces{
        .shell = shell,
        .desktop = desktop,
        .files = files,
        .clock = clock,
        .account_work = make_linux_account_work(),
        .create_windows = [&shell](HostCore&) { return create_windows(shell); },
        .create_tray =
            [&configuration, &shell, &gate](HostCore& core) {
                auto tray = create_tray(core, configuration.icon_theme);
                // The pages follow once the event loop has put the tray icon up: the engine's
                // display set-up alone holds the main thread for some 150 ms, and no one sees
                // the hidden windows until their pages have loaded anyway. A window shown
                // earlier (the first run's welcome) gets them before it shows.
                if (tray) {
                    load_pages_soon(shell, core, gate);
                    write_doubled_icons_soon(configuration);
                }
                return tray;
            },
        .register_shortcut =
            [&shortcut, &portal, &gnome, &facts, session](std::function<void()> pressed) {
                shortcut.grab(pressed);
                // Under Wayland the X11 grab hears the key only while an XWayland window has
                // the focus; where the desktop portal offers global shortcuts, it binds the key
                // for every program.
                if (!facts.wayland_display) return;
                // Where it does not, GNOME Shell's helper holds the key.
                std::function<void(PortalShortcut::State)> settled;
                if (session == SessionKind::Gnome) {
                    settled = [&gnome, pressed](PortalShortcut::State state) {
                        shortcut_settled(state, gnome, pressed);
                    };
                }
                if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
                    portal.start(bus, pressed, std::move(settled));
                    g_object_unref(bus);
                } else if (settled) {
                    settled(PortalShortcut::State::Unavailable);
                }
            },
        .make_watcher =
            [&shell, &gnome, &kwin, &facts, session](HostCore& core) {
                // Under a Wayland session X11 sees neither other programs' clicks nor their
                // selections.
                WatcherSetup setup = watcher_setup(core, run_on_main);
                setup.card_window = card_window_xid(shell);
                std::unique_ptr<SelectionWatcher> watcher;
                if (facts.wayland_display) {
                    DesktopReport report;
                    if (session == SessionKind::Gnome) report = gnome.report();
                    if (session == SessionKind::Kde) report = kwin.report();
                    watcher = make_wl_watcher(setup, facts, std::move(report));
                }
                if (!watcher) watcher = make_x11_watcher(std::move(setup));
                return watcher;
            },
        .listen_for_second_launch =
            [&instance](SecondLaunch launch) {
                instance->listen([launch = std::move(launch)](std::string_view request) {
                    if (request == SingleInstance::kCardRequest) {
                        launch.show_card();
                    } else {
                        launch.open_popup();
                    }
                });
            },
        .card_at_start = card_asked,
        .run_event_loop =
            [&shell] {
                gtk_main();
                end_main_tasks();
                return shell.exit_status();
            },
        .fatal = [](const std::string& text) { fail(text); },
    });
}

}  // namespace
}  // namespace marlowen

int main(int argc, char** argv) { return marlowen::run(argc, argv); }
