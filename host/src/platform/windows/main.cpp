// The Windows desktop program: Win32 windows with WebView2 pages, the tray, the global shortcut
// and the selection watcher around the portable core.

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/command_line.hpp"
#include "app/host_core.hpp"
#include "app/identity.hpp"
#include "app/quiet_period.hpp"
#include "app/start_up.hpp"
#include "base/clock.hpp"
#include "pages/embedded_pages.hpp"
#include "platform/windows/webview2/wv2_views.hpp"
#include "platform/windows/win32/win32_account_work.hpp"
#include "platform/windows/win32/win32_autostart.hpp"
#include "platform/windows/win32/win32_desktop.hpp"
#include "platform/windows/win32/win32_files.hpp"
#include "platform/windows/win32/win32_hotkey.hpp"
#include "platform/windows/win32/win32_main_thread.hpp"
#include "platform/windows/win32/win32_shell.hpp"
#include "platform/windows/win32/win32_single_instance.hpp"
#include "platform/windows/win32/win32_text.hpp"
#include "platform/windows/win32/win32_tray.hpp"
#include "platform/windows/win32/win32_watcher.hpp"
#include "platform/windows/win32/win32_windows.hpp"
#include "watcher/selection_watcher.hpp"

namespace marlowen {
namespace {

// The status a C runtime's abort ends a process with.
constexpr UINT kFatalStatus = 3;

// A fatal text goes to whoever started the program from a console or a script; a user who
// started it from the desktop sees it in a message box.
[[noreturn]] void fatal(const std::string& text) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE) {
        const std::string line = text + "\n";
        DWORD written = 0;
        WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    } else {
        MessageBoxW(nullptr, widen(text).c_str(), L"Marlowen", MB_OK | MB_ICONERROR);
    }
    ExitProcess(kFatalStatus);
}

// The answer to --help, --version or a mistyped option. A program of the Windows subsystem has a
// standard stream only when its starter gave it one (a script, a redirection); a console it was
// typed in is borrowed; started from the desktop, it shows the text in a message box.
int answer(const CommandLine::Answer& answer) {
    HANDLE stream = GetStdHandle(answer.to_error_stream ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (stream != nullptr && stream != INVALID_HANDLE_VALUE) {
        WriteFile(stream, answer.text.data(), static_cast<DWORD>(answer.text.size()), &written,
                  nullptr);
    } else if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            const std::wstring text = widen(answer.text);
            WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            CloseHandle(console);
        }
        FreeConsole();
    } else {
        MessageBoxW(nullptr, widen(answer.text).c_str(), L"Marlowen",
                    MB_OK | (answer.status == 0 ? MB_ICONINFORMATION : MB_ICONERROR));
    }
    return answer.status;
}

// The command line's arguments after the program's own name, in UTF-8.
std::vector<std::string> arguments() {
    std::vector<std::string> list;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) return list;
    for (int i = 1; i < count; ++i) list.push_back(narrow(words[i]));
    LocalFree(words);
    return list;
}

DWORD WINAPI materialise(void* data) {
    auto* ok = static_cast<bool*>(data);
    bool all = true;
    for (const EmbeddedPage& page : embedded_pages())
        all = all && page_bytes(page.name).has_value();
    *ok = all;
    return 0;
}

// Every page must inflate before anything is built: on a thread of its own with a large stack,
// as the rest of start-up waits.
int materialise_configuration() {
    bool ok = false;
    HANDLE thread = CreateThread(nullptr, kConfigurationStack, materialise, &ok,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) fatal(std::string(kNoLargeStack));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return ok ? 0 : kConfigurationUnreadable;
}

// The web views' own data (caches, storage) in the per-user local folder.
std::filesystem::path webview_data_dir(Shell& shell) {
    const auto local = shell.local_data_dir();
    if (!local) return {};
    return *local / kIdentifier / "WebView2";
}

int run() {
    // Read before anything else: the help, the version and a mistyped option reach neither the
    // desktop nor the running program. The shortcut works in every Windows program, so there is
    // no --card here.
    const std::vector<std::string> words = arguments();
    const std::vector<std::string_view> views(words.begin(), words.end());
    // The engine runs here only inside the web views; a script host of its own for the console
    // is not built yet.
    if (!views.empty() && (views[0] == "parse" || views[0] == "annotate")) {
        return answer(CommandLine::Answer{
            "marlowen " + std::string(views[0]) + " is not available on Windows yet.\n", true,
            kUsageError});
    }
    if (const CommandLine line = read_command_line(views, CommandLineOffer{}); line.answer) {
        return answer(*line.answer);
    }
    // Sizes follow each monitor's own scale; done before any window exists.
    if (!SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
        SetProcessDPIAware();
    }
    // The web views are COM objects of a single-threaded apartment: this thread's.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
        fatal(build_failure("COM cannot be started"));
    }
    if (!init_main_thread()) fatal(build_failure("cannot create the main thread's message window"));

    // A second launch hands over before it creates any window.
    auto instance = Win32SingleInstance::claim();
    if (!instance) return 0;

    if (const int status = materialise_configuration(); status != 0) return status;

    Win32Shell shell;
    Win32Autostart autostart(own_executable_path());
    Win32Desktop desktop(main_thread_window(),
                         AutostartControl{[&autostart](bool on) { return autostart.set(on); },
                                          [&autostart] { return autostart.enabled(); }});
    Win32Files files;
    SystemClock clock;
    Win32Hotkey hotkey;
    std::unique_ptr<Win32Tray> tray;
    const int status = run_program(StartUpPieces{
        .shell = shell,
        .desktop = desktop,
        .files = files,
        .clock = clock,
        .account_work = make_windows_account_work(),
        .create_windows = [&shell](HostCore& core) -> std::expected<void, std::string> {
            if (auto created = create_windows(shell); !created) return created;
            if (auto attached = attach_views(shell, core, webview_data_dir(shell)); !attached) {
                return attached;
            }
            shell.rest_when_quiet(quiet_period(std::getenv("MARLOWEN_IDLE_AFTER")));
            return {};
        },
        // A taskbar that does not exist yet (a start at login) is no failure: the icon is added
        // when it appears.
        .create_tray = [&tray](HostCore& core) -> std::expected<void, std::string> {
            auto created = Win32Tray::create(core_tray_callbacks(core));
            if (!created) return std::unexpected(created.error());
            tray = std::move(*created);
            return {};
        },
        .register_shortcut =
            [&hotkey](std::function<void()> pressed) {
                hotkey.register_shortcut(std::move(pressed));
            },
        .make_watcher =
            [&shell](HostCore& core) {
                WatcherSetup setup = watcher_setup(core, post_to_main);
                setup.card_window = reinterpret_cast<std::uintptr_t>(shell.window(kCardLabel));
                return make_win32_watcher(std::move(setup));
            },
        .listen_for_second_launch =
            [&instance, &shell](SecondLaunch launch) {
                instance->listen(std::move(launch.open_popup));
                // The installer's request before it replaces the program: end as Quit does.
                instance->on_close_request([&shell] { shell.exit(0); });
            },
        .run_event_loop = [] { return run_message_loop(); },
        .fatal = [](const std::string& text) { fatal(text); },
    });
    CoUninitialize();
    return status;
}

}  // namespace
}  // namespace marlowen

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return marlowen::run(); }
