// The Linux desktop program: GTK windows with WebKitGTK pages, the tray, the global shortcut and
// the selection watcher around the portable core.

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/host_core.hpp"
#include "app/identity.hpp"
#include "base/clock.hpp"
#include "pages/embedded_pages.hpp"
#include "platform/linux/account_bodies.hpp"
#include "platform/linux/gtk_desktop.hpp"
#include "platform/linux/gtk_main_thread.hpp"
#include "platform/linux/gtk_shell.hpp"
#include "platform/linux/gtk_tray.hpp"
#include "platform/linux/gtk_windows.hpp"
#include "platform/linux/posix_files.hpp"
#include "platform/linux/posix_single_instance.hpp"
#include "platform/linux/wl_watcher.hpp"
#include "platform/linux/x11_shortcut.hpp"
#include "platform/linux/x11_watcher.hpp"
#include "watcher/selection_watcher.hpp"

namespace marlowen {
namespace {

constexpr std::size_t kConfigurationStack = 8u << 20;

std::filesystem::path runtime_dir() {
    const char* runtime = g_get_user_runtime_dir();
    return std::filesystem::path(runtime) / kIdentifier;
}

struct Configuration {
    std::filesystem::path icon_theme;
    bool ok = false;
};

void* materialise(void* data) {
    auto* configuration = static_cast<Configuration*>(data);
    bool ok = true;
    for (const EmbeddedPage& page : embedded_pages()) ok = ok && page_bytes(page.name).has_value();
    ok = ok && write_tray_icons(configuration->icon_theme);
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
        std::fputs("unable to create thread with 8MiB stack\n", stderr);
        std::abort();
    }
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
    return configuration.ok ? 0 : 101;
}

[[noreturn]] void fail_build(const std::string& why) {
    std::fprintf(stderr, "error while building Marlowen: %s\n", why.c_str());
    std::abort();
}

// `marlowen --card`: the card for the current selection, from the running instance. Desktops
// whose shortcuts no X11 client can grab bind their own key to it.
bool asks_for_card(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--card") return true;
    }
    return false;
}

int run(int argc, char** argv) {
    const bool card_asked = asks_for_card(argc, argv);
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
    Configuration configuration{runtime_dir() / ("icons-" + std::string(kVersion))};
    if (const int status = materialise_configuration(configuration); status != 0) return status;

    GtkShell shell;
    const auto executable = own_executable().value_or(std::filesystem::path(argv[0]));
    GtkDesktop desktop(
        XdgAutostart(std::filesystem::path(g_get_user_config_dir()) / "autostart", executable));
    PosixFiles files;
    SystemClock clock;
    HostCore core(Platform{shell, desktop, files, clock}, make_linux_account_bodies());

    if (auto created = create_windows(shell, core); !created) fail_build(created.error());
    if (auto tray = create_tray(core, configuration.icon_theme); !tray) fail_build(tray.error());
    core.start_periodic_sync();

    X11Shortcut shortcut;
    shortcut.grab([&core, &desktop] {
        core.global_shortcut([&desktop] {
            if (SelectionWatcher* watcher = desktop.watcher()) watcher->request_forced_capture();
        });
    });
    core.write_start_line();

    // Gestures in other programs and the shortcut's forced captures reach the card from here.
    // Under a Wayland session X11 sees neither other programs' clicks nor their selections.
    const X11WatcherHooks hooks{.post_to_main = run_on_main, .card_window = card_window_xid(shell)};
    std::unique_ptr<SelectionWatcher> watcher;
    if (std::getenv("WAYLAND_DISPLAY") != nullptr) {
        watcher = make_wl_watcher(core, hooks, DesktopReport{});
    }
    if (!watcher) watcher = make_x11_watcher(core, hooks);
    desktop.set_watcher(watcher.get());
    desktop.start_watcher();

    instance->listen([&core, &desktop](std::string_view request) {
        if (request == SingleInstance::kCardRequest) {
            if (SelectionWatcher* w = desktop.watcher()) w->request_forced_capture();
        } else {
            core.open_popup("main", std::nullopt);
        }
    });
    if (core.first_run()) core.finish_first_run();
    if (card_asked) watcher->request_forced_capture();

    gtk_main();

    if (watcher) watcher->stop();
    core.stop();
    return shell.exit_status();
}

}  // namespace
}  // namespace marlowen

int main(int argc, char** argv) { return marlowen::run(argc, argv); }
