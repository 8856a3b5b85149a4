/*
 * Runs start-up on the main thread: the core is built first and handed to each piece the backend
 * supplies, and every build failure goes to pieces.fatal. After the event loop returns, the
 * watcher and then the core are stopped.
 */
#include "app/start_up.hpp"

#include <system_error>

#include "app/desktop_base.hpp"
#include "app/host_core.hpp"
#include "watcher/selection_watcher.hpp"

namespace marlowen {

std::string build_failure(std::string_view why) {
    return "error while building Marlowen: " + std::string(why);
}

int run_program(StartUpPieces pieces) {
    HostCore core(Platform{pieces.shell, pieces.desktop, pieces.files, pieces.clock},
                  std::move(pieces.account_work));

    if (auto created = pieces.create_windows(core); !created) {
        pieces.fatal(build_failure(created.error()));
    }
    if (auto tray = pieces.create_tray(core); !tray) pieces.fatal(build_failure(tray.error()));
    core.start_periodic_sync();

    // Declared before the shortcut is registered, so the press handler can capture it by
    // reference; a press before make_watcher runs finds it null and asks for no capture.
    std::unique_ptr<SelectionWatcher> watcher;
    pieces.register_shortcut([&core, &watcher] {
        core.global_shortcut([&watcher] {
            if (watcher) watcher->request_forced_capture();
        });
    });
    core.write_start_line();

    // Gestures in other programs and the shortcut's forced captures reach the card from here.
    watcher = pieces.make_watcher(core);
    pieces.desktop.set_watcher(watcher.get());
    // A watcher thread that cannot start ends the program with the build-failure text.
    try {
        pieces.desktop.start_watcher();
    } catch (const std::system_error& error) {
        pieces.fatal(
            build_failure(std::string("the selection watcher cannot start: ") + error.what()));
    }

    const auto show_card = [&watcher] {
        if (watcher) watcher->request_forced_capture();
    };
    pieces.listen_for_second_launch(
        SecondLaunch{[&core] { core.open_popup("main", std::nullopt); }, show_card});
    if (core.first_run()) core.finish_first_run();
    if (pieces.card_at_start) show_card();

    const int status = pieces.run_event_loop();

    // The watcher, made from the core, stops before the core does.
    if (watcher) watcher->stop();
    core.stop();
    return status;
}

}  // namespace marlowen
