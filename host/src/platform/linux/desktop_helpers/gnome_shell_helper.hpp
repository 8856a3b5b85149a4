#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/linux/desktop_helpers/desktop_report.hpp"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;
typedef struct _GVariant GVariant;

namespace marlowen {

class Files;

class ProgramBusName;

// The program's side of the GNOME Shell extension: hears its reports, asks it where the pointer
// is, has it hold the card's shortcut where the desktop portal does not, and installs it. The
// extension runs on the shell's own connection: only that connection's word counts, whoever
// else may hold the extension's name (any program can take it while the shell has the
// extension stopped, as on the lock screen).
class GnomeShellHelper {
  public:
    enum class State {
        Missing,      // not installed for this user
        Installed,    // installed, but the running shell has not loaded it (log out and in)
        Off,          // the user turned extensions off
        Active,       // the running shell runs it
        Unavailable,  // another program holds the program's bus name: the extension is not asked
    };

    explicit GnomeShellHelper(std::filesystem::path extensions_dir)
        : m_extensions_dir(std::move(extensions_dir)) {}
    // On that connection rather than the session bus.
    GnomeShellHelper(std::filesystem::path extensions_dir, GDBusConnection* bus);
    ~GnomeShellHelper();
    GnomeShellHelper(const GnomeShellHelper&) = delete;
    GnomeShellHelper& operator=(const GnomeShellHelper&) = delete;

    // On the main thread, once: listens for the extension, which answers only the owner of
    // `name`; nothing is asked of it while the program does not own that name.
    void start(ProgramBusName& name);

    // Safe on any thread; each asks the extension, falling back on its last report.
    DesktopReport report();

    // On the main thread, after start(): has the extension hold Alt+Shift+E, now and each time
    // it starts again (the shell stops extensions while the screen is locked), and runs
    // `pressed` each time it says the key was pressed.
    void grab_shortcut(std::function<void()> pressed);
    // Whether the running extension holds the key for the program; main thread.
    bool shortcut_grabbed() const { return m_grabbed; }

    // On the main thread.
    State state();
    // The state's name as the pages know it.
    static const char* state_name(State state);
    // Writes the extension for the running shell's version and enables it for the next login.
    std::expected<void, std::string> install(Files& files);

  private:
    bool connect();
    std::optional<HelperAnswer> ask();
    void heard(HelperAnswer seen);
    void primary_changed(const char* sender, GVariant* parameters);
    void owners_changed();
    void ask_to_grab();
    void shortcut_pressed(const char* sender);

    std::filesystem::path m_extensions_dir;
    GDBusConnection* m_bus = nullptr;
    ProgramBusName* m_name = nullptr;
    unsigned m_subscription = 0;
    unsigned m_watch = 0;
    unsigned m_shell_watch = 0;
    // Main thread only: the connections that hold the extension's name and the shell's, and
    // whether they are one (the shell runs the extension for the program, which holds its name).
    std::string m_helper;
    std::string m_shell;
    bool m_running = false;
    std::function<void()> m_pressed;
    unsigned m_pressed_subscription = 0;
    bool m_grabbed = false;
    GCancellable* m_cancellable = nullptr;  // ends the grab questions still out
    std::mutex m_mutex;
    std::string m_speaker;  // the shell's connection while m_running, for the capture worker
    std::optional<HelperAnswer> m_last;
};

// GNOME Shell's name for its own D-Bus service, and the extension's.
inline constexpr const char* kGnomeShellName = "org.gnome.Shell";
inline constexpr const char* kMarlowenShellName = "dev.ostravel.Marlowen.Shell";

}  // namespace marlowen
