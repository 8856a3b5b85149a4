#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/desktop_helpers/desktop_report.hpp"

typedef struct _GDBusConnection GDBusConnection;

namespace marlowen {

class ProgramBusName;

// What one run of the script reported, as its JSON text says it.
struct KWinAnswer {
    std::uint64_t token = 0;
    ScreenPoint point;
    long pid = 0;
};
std::optional<KWinAnswer> parse_kwin_answer(std::string_view json);

// The script KWin runs for one question: it reports the pointer and the active window's process
// to the program, naming the question's token.
std::string kwin_report_script(std::uint64_t token);

// KDE Plasma's part of what a Wayland client cannot see. KWin runs scripts it is handed over
// D-Bus, and a script can call out over D-Bus: each question loads a one-line script that
// reports to the program's object and is unloaded again. Nothing runs between questions.
class KWinReporter {
  public:
    explicit KWinReporter(std::filesystem::path script_dir) : m_dir(std::move(script_dir)) {}
    ~KWinReporter();
    KWinReporter(const KWinReporter&) = delete;
    KWinReporter& operator=(const KWinReporter&) = delete;

    // On the main thread, once: exports the object the script reports to, which the script
    // finds by `name`; nothing is asked of KWin while the program does not own that name.
    // Reports are heard on the main thread.
    void start(const ProgramBusName& name);

    // Safe on any thread but the main one, which delivers the answer.
    DesktopReport report();

    // What a caller of the program's object said, on the main thread.
    void reported(std::string_view sender, std::string_view json);

  private:
    std::optional<HelperAnswer> ask();

    std::filesystem::path m_dir;
    GDBusConnection* m_bus = nullptr;
    const ProgramBusName* m_name = nullptr;
    unsigned m_object = 0;
    unsigned m_watch = 0;

    std::mutex m_ask;  // one question at a time
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::string m_kwin;  // KWin's connection, the only one whose reports count
    std::uint64_t m_token = 0;
    std::optional<HelperAnswer> m_answer;
};

}  // namespace marlowen
