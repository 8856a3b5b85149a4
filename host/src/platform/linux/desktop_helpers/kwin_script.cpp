/*
 * Asks KWin where the pointer is and which process owns the active window, one question at a time.
 * ask() writes a script carrying a fresh token to a private file, loads and runs it through KWin's
 * Scripting interface, then waits up to 300 ms for the script's Report call. That call arrives on
 * the main thread through on_method_call and reported(), which keep it only if it comes from
 * KWin's current connection and carries the current token. The script is unloaded after every
 * question, answered or not.
 */
#include "platform/linux/desktop_helpers/kwin_script.hpp"

#include <gio/gio.h>

#include <cstdio>
#include <sstream>

#include "base/json.hpp"
#include "platform/linux/desktop_helpers/session_bus.hpp"

namespace marlowen {
namespace {

constexpr const char* kKWinName = "org.kde.KWin";
constexpr const char* kReportPath = "/dev/ostravel/Marlowen/KWin";
constexpr const char* kReportInterface = "dev.ostravel.Marlowen.KWin1";
constexpr const char* kPluginName = "marlowen-report";
// Loading and running a script takes KWin a few milliseconds; a KWin that takes longer is not
// answering.
constexpr std::chrono::milliseconds kAnswerWait{300};

constexpr const char* kReportXml =
    "<node><interface name='dev.ostravel.Marlowen.KWin1'>"
    "<method name='Report'><arg type='s' name='report' direction='in'/></method>"
    "</interface></node>";

GVariant* call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
               GVariant* parameters, const GVariantType* reply_type) {
    // Every call goes to KWin's well-known name, never auto-starts it, and gives up after
    // kAnswerWait; a null result means an error or a timeout, and a reply must be unreffed by the
    // caller.
    return g_dbus_connection_call_sync(bus, kKWinName, path, interface, method, parameters,
                                       reply_type, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                       static_cast<int>(kAnswerWait.count()), nullptr, nullptr);
}

bool unload(GDBusConnection* bus) {
    // Success means KWin answered the call at all; the boolean it returns is not looked at.
    GVariant* reply = call(bus, "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                           g_variant_new("(s)", kPluginName), G_VARIANT_TYPE("(b)"));
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

// The script's id, or nothing; one left over from an earlier run is unloaded first.
std::optional<int> load(GDBusConnection* bus, const std::string& file) {
    // A negative id means a script under kPluginName is still loaded, so it is unloaded and
    // loading is tried once more: for example, -1 on the first try, a successful unload, then 3 on
    // the second.
    for (int attempt = 0; attempt < 2; ++attempt) {
        GVariant* reply =
            call(bus, "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                 g_variant_new("(ss)", file.c_str(), kPluginName), G_VARIANT_TYPE("(i)"));
        if (!reply) return std::nullopt;
        gint32 id = -1;
        g_variant_get(reply, "(i)", &id);
        g_variant_unref(reply);
        if (id >= 0) return id;
        if (!unload(bus)) return std::nullopt;
    }
    return std::nullopt;
}

// Plasma 6 names a loaded script /Scripting/Script<id>, Plasma 5 /<id>.
bool run(GDBusConnection* bus, int id) {
    char plasma6[64];
    char plasma5[64];
    std::snprintf(plasma6, sizeof plasma6, "/Scripting/Script%d", id);
    std::snprintf(plasma5, sizeof plasma5, "/%d", id);
    // The Plasma 6 path is tried first; the first path that answers wins, so one run is made at
    // most.
    for (const char* path : {plasma6, plasma5}) {
        GVariant* reply = call(bus, path, "org.kde.kwin.Script", "run", nullptr, nullptr);
        if (reply) {
            g_variant_unref(reply);
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<KWinAnswer> parse_kwin_answer(std::string_view json) {
    const auto value = parse_json(json);
    if (!value || !value->is_object()) return std::nullopt;
    const auto integer = [&](const char* key) -> std::optional<std::int64_t> {
        const auto it = value->find(key);
        if (it == value->end() || !it->is_number()) return std::nullopt;
        const double d = it->get<double>();
        // A number with a fraction fails the round trip: 12.5 truncates to 12, which differs from
        // 12.5, so it is rejected.
        if (d != static_cast<double>(static_cast<std::int64_t>(d)) || d < -1e9 || d > 1e15) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(d);
    };
    const auto token = integer("token");
    const auto x = integer("x");
    const auto y = integer("y");
    const auto pid = integer("pid");
    // The token must not be negative and both coordinates must lie within ±1,000,000; any whole
    // pid passes, and one of zero or below becomes 0.
    if (!token || *token < 0 || !x || !y || !pid || *x < -1'000'000 || *x > 1'000'000 ||
        *y < -1'000'000 || *y > 1'000'000) {
        return std::nullopt;
    }
    return KWinAnswer{static_cast<std::uint64_t>(*token),
                      ScreenPoint{static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y)},
                      *pid > 0 ? static_cast<long>(*pid) : 0};
}

std::string kwin_report_script(std::uint64_t token) {
    // Plasma 6 calls the active window activeWindow; Plasma 5 called it activeClient.
    std::ostringstream script;
    // The token is written into the script so that its report can be matched to this question; pid
    // is 0 when there is no active window.
    script << "// Written by Marlowen for one question: where the pointer is and which program "
              "has the focus.\n"
              "(function () {\n"
              "  const w = workspace.activeWindow || workspace.activeClient;\n"
              "  const p = workspace.cursorPos;\n"
              "  callDBus('"
           << kMarlowenAppName << "', '" << kReportPath << "', '" << kReportInterface
           << "', 'Report', JSON.stringify({ token: " << token
           << ", x: p.x, y: p.y, pid: w && w.pid > 0 ? w.pid : 0 }));\n"
              "})();\n";
    return script.str();
}

KWinReporter::~KWinReporter() {
    if (m_watch) g_bus_unwatch_name(m_watch);
    if (m_object) g_dbus_connection_unregister_object(m_bus, m_object);
    if (m_bus) g_object_unref(m_bus);
}

namespace {

void on_method_call(GDBusConnection*, const char* sender, const char*, const char*,
                    const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                    void* self) {
    // Other methods and malformed arguments are ignored, but every call still gets an empty reply
    // so that the caller is not left waiting.
    if (std::string_view(method) == "Report" &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
        const char* json = nullptr;
        g_variant_get(parameters, "(&s)", &json);
        static_cast<KWinReporter*>(self)->reported(sender ? sender : "", json);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

}  // namespace

void KWinReporter::start(const ProgramBusName& name) {
    if (m_bus) return;
    m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!m_bus) return;
    m_name = &name;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kReportXml, nullptr);
    if (node) {
        static const GDBusInterfaceVTable vtable{on_method_call, nullptr, nullptr, {}};
        // Only the node's first interface is exported, on kReportPath, with this object as the
        // handlers' user data.
        m_object = g_dbus_connection_register_object(m_bus, kReportPath, node->interfaces[0],
                                                     &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
    }
    m_watch = g_bus_watch_name_on_connection(
        m_bus, kKWinName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar* owner, gpointer self) {
            auto* reporter = static_cast<KWinReporter*>(self);
            std::lock_guard lock(reporter->m_mutex);
            // Keeps m_kwin set to KWin's current unique name; while KWin is absent m_kwin is empty
            // and every report is dropped.
            reporter->m_kwin = owner;
        },
        [](GDBusConnection*, const gchar*, gpointer self) {
            auto* reporter = static_cast<KWinReporter*>(self);
            std::lock_guard lock(reporter->m_mutex);
            reporter->m_kwin.clear();
        },
        this, nullptr);
}

void KWinReporter::reported(std::string_view sender, std::string_view json) {
    const auto answer = parse_kwin_answer(json);
    std::lock_guard lock(m_mutex);
    // Only KWin's own connection speaks for the desktop, and only about the question asked now.
    if (!answer || m_kwin.empty() || sender != m_kwin || answer->token != m_token) return;
    m_answer = HelperAnswer{answer->point, answer->pid, std::chrono::steady_clock::now()};
    m_answered.notify_all();
}

std::optional<HelperAnswer> KWinReporter::ask() {
    // The script reports to whoever holds the program's name: while another program does, KWin
    // is not asked at all.
    if (!m_bus || !m_object || !m_name || !m_name->owned()) return std::nullopt;
    // m_ask keeps a single token outstanding, so m_answer always belongs to the question being
    // waited on.
    std::lock_guard one(m_ask);
    std::uint64_t token = 0;
    {
        std::lock_guard lock(m_mutex);
        // A new token and a cleared answer make a late report from an earlier question fail the
        // token check in reported().
        token = ++m_token;
        m_answer.reset();
    }
    // Private to the user: the script runs with KWin's rights.
    const auto file = m_dir / "kwin-report.js";
    std::error_code error;
    // A failure here is left to the file write below, which then fails and ends the question.
    std::filesystem::create_directories(m_dir, error);
    {
        GError* failure = nullptr;
        const std::string text = kwin_report_script(token);
        // Written as a whole with mode 0600, so KWin never reads a half-written script.
        if (!g_file_set_contents_full(file.c_str(), text.data(), static_cast<gssize>(text.size()),
                                      G_FILE_SET_CONTENTS_CONSISTENT, 0600, &failure)) {
            if (failure) g_error_free(failure);
            return std::nullopt;
        }
    }
    std::optional<HelperAnswer> seen;
    if (const auto id = load(m_bus, file.string()); id && run(m_bus, *id)) {
        std::unique_lock lock(m_mutex);
        // The wait ends when reported() notifies, which happens on the main thread; called from
        // the main thread, it could only time out after kAnswerWait.
        if (m_answered.wait_for(lock, kAnswerWait, [&] { return m_answer.has_value(); })) {
            seen = m_answer;
        }
    }
    // Unloaded whatever the outcome, so the next load finds no script under this name.
    unload(m_bus);
    return seen;
}

DesktopReport KWinReporter::report() {
    return report_asking([this] { return ask(); });
}

}  // namespace marlowen
