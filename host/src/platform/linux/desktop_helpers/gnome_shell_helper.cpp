#include "platform/linux/desktop_helpers/gnome_shell_helper.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <vector>

#include "platform/linux/desktop_helpers/gnome_extension.hpp"
#include "platform/linux/desktop_helpers/session_bus.hpp"
#include "watcher/desktop_sources.hpp"

namespace marlowen {
namespace {

constexpr const char* kShellPath = "/dev/ostravel/Marlowen/Shell";
constexpr const char* kShellInterface = "dev.ostravel.Marlowen.Shell1";
// The pill waits for this answer: a shell that does not answer at once is not answering.
constexpr int kAskTimeoutMs = 250;

struct Settings {
    GSettings* settings = nullptr;
    ~Settings() {
        if (settings) g_object_unref(settings);
    }
};

// GNOME Shell's own settings, when its schema is installed.
GSettings* shell_settings() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.shell", TRUE);
    if (!schema) return nullptr;
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    g_settings_schema_unref(schema);
    return settings;
}

std::vector<std::string> strings(GSettings* settings, const char* key) {
    std::vector<std::string> out;
    gchar** values = g_settings_get_strv(settings, key);
    for (gchar** v = values; v && *v; ++v) out.emplace_back(*v);
    g_strfreev(values);
    return out;
}

bool set_strings(GSettings* settings, const char* key, const std::vector<std::string>& values) {
    std::vector<const gchar*> raw;
    for (const auto& v : values) raw.push_back(v.c_str());
    raw.push_back(nullptr);
    return g_settings_set_strv(settings, key, raw.data()) != FALSE;
}

bool has_key(GSettings* settings, const char* key) {
    GSettingsSchema* schema = nullptr;
    g_object_get(settings, "settings-schema", &schema, nullptr);
    const bool has = schema && g_settings_schema_has_key(schema, key);
    if (schema) g_settings_schema_unref(schema);
    return has;
}

}  // namespace

GnomeShellHelper::GnomeShellHelper(std::filesystem::path extensions_dir, GDBusConnection* bus)
    : m_extensions_dir(std::move(extensions_dir)),
      m_bus(bus ? G_DBUS_CONNECTION(g_object_ref(bus)) : nullptr) {}

GnomeShellHelper::~GnomeShellHelper() {
    if (m_cancellable) {
        g_cancellable_cancel(m_cancellable);
        g_object_unref(m_cancellable);
    }
    if (m_watch) g_bus_unwatch_name(m_watch);
    if (m_shell_watch) g_bus_unwatch_name(m_shell_watch);
    if (m_subscription) g_dbus_connection_signal_unsubscribe(m_bus, m_subscription);
    if (m_pressed_subscription) g_dbus_connection_signal_unsubscribe(m_bus, m_pressed_subscription);
    if (m_bus) g_object_unref(m_bus);
}

bool GnomeShellHelper::connect() {
    if (!m_bus) m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    return m_bus != nullptr;
}

void GnomeShellHelper::start(ProgramBusName& program_name) {
    if (m_name || !connect()) return;
    m_name = &program_name;
    program_name.on_change([this](ProgramBusName::State) { owners_changed(); });
    // Whose word it is, is checked against the shell's connection here rather than left to the
    // bus library: older ones let a well-known sender match whoever sent the signal.
    m_subscription = g_dbus_connection_signal_subscribe(
        m_bus, nullptr, kShellInterface, "PrimaryChanged", kShellPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
           GVariant* parameters, gpointer self) {
            static_cast<GnomeShellHelper*>(self)->primary_changed(sender, parameters);
        },
        this, nullptr);
    // Who holds the extension's name and the shell's, known without asking the bus each time.
    const auto watch_owner = [this](const char* name, std::string GnomeShellHelper::*owner) {
        struct Watch {
            GnomeShellHelper* self;
            std::string GnomeShellHelper::*owner;
        };
        return g_bus_watch_name_on_connection(
            m_bus, name, G_BUS_NAME_WATCHER_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar* holder, gpointer data) {
                auto* watch = static_cast<Watch*>(data);
                watch->self->*watch->owner = holder ? holder : "";
                watch->self->owners_changed();
            },
            [](GDBusConnection*, const gchar*, gpointer data) {
                auto* watch = static_cast<Watch*>(data);
                (watch->self->*watch->owner).clear();
                watch->self->owners_changed();
            },
            new Watch{this, owner}, [](gpointer data) { delete static_cast<Watch*>(data); });
    };
    m_watch = watch_owner(kMarlowenShellName, &GnomeShellHelper::m_helper);
    m_shell_watch = watch_owner(kGnomeShellName, &GnomeShellHelper::m_shell);
}

void GnomeShellHelper::owners_changed() {
    // The extension speaks for the desktop only from the shell's own connection, and answers
    // only the owner of the program's name.
    const bool running = !m_shell.empty() && m_helper == m_shell && m_name && m_name->owned();
    {
        std::lock_guard lock(m_mutex);
        m_speaker = running ? m_shell : std::string();
        if (!running) m_last.reset();
    }
    const bool started = running && !m_running;
    m_running = running;
    // The extension lets go of the key when it stops, and holds it again only when asked.
    if (!running || started) m_grabbed = false;
    if (started && m_pressed) ask_to_grab();
}

void GnomeShellHelper::grab_shortcut(std::function<void()> pressed) {
    if (!m_bus || m_pressed || !pressed) return;
    m_pressed = std::move(pressed);
    m_cancellable = g_cancellable_new();
    m_pressed_subscription = g_dbus_connection_signal_subscribe(
        m_bus, nullptr, kShellInterface, "ShortcutPressed", kShellPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
           GVariant*,
           gpointer self) { static_cast<GnomeShellHelper*>(self)->shortcut_pressed(sender); },
        this, nullptr);
    if (m_running) ask_to_grab();
}

void GnomeShellHelper::ask_to_grab() {
    // Asked of the shell's connection itself, so that no other holder of the extension's name
    // can claim to hold the key.
    g_dbus_connection_call(
        m_bus, m_shell.c_str(), kShellPath, kShellInterface, "GrabShortcut", nullptr,
        G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, m_cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            GError* error = nullptr;
            GVariant* reply =
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            // Cancelled: the helper object is gone.
            if (!reply) {
                g_error_free(error);
                return;
            }
            gboolean grabbed = FALSE;
            g_variant_get(reply, "(b)", &grabbed);
            g_variant_unref(reply);
            auto* self = static_cast<GnomeShellHelper*>(data);
            // An answer that arrives after the extension stopped holds nothing any more.
            self->m_grabbed = self->m_running && grabbed != FALSE;
        },
        this);
}

void GnomeShellHelper::shortcut_pressed(const char* sender) {
    // Any program may send a signal to the program; only the shell's word is taken.
    if (!m_running || !sender || m_shell != sender || !m_pressed) return;
    m_pressed();
}

void GnomeShellHelper::primary_changed(const char* sender, GVariant* parameters) {
    if (!m_running || !sender || m_shell != sender) return;
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(iiu)"))) return;
    gint32 x = 0, y = 0;
    guint32 pid = 0;
    g_variant_get(parameters, "(iiu)", &x, &y, &pid);
    heard(
        HelperAnswer{ScreenPoint{x, y}, static_cast<long>(pid), std::chrono::steady_clock::now()});
}

void GnomeShellHelper::heard(HelperAnswer seen) {
    std::lock_guard lock(m_mutex);
    m_last = seen;
}

std::optional<HelperAnswer> GnomeShellHelper::ask() {
    std::string speaker;
    {
        std::lock_guard lock(m_mutex);
        speaker = m_speaker;
    }
    // No one to ask: the extension is not running in the shell, or it answers another program.
    if (speaker.empty()) return std::nullopt;
    if (m_bus) {
        // Addressed to the shell's connection, so that only the shell can answer.
        GVariant* reply = g_dbus_connection_call_sync(
            m_bus, speaker.c_str(), kShellPath, kShellInterface, "GetPointer", nullptr,
            G_VARIANT_TYPE("(iiu)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kAskTimeoutMs, nullptr,
            nullptr);
        if (reply) {
            gint32 x = 0, y = 0;
            guint32 pid = 0;
            g_variant_get(reply, "(iiu)", &x, &y, &pid);
            g_variant_unref(reply);
            HelperAnswer seen{ScreenPoint{x, y}, static_cast<long>(pid),
                              std::chrono::steady_clock::now()};
            heard(seen);
            return seen;
        }
    }
    // The report that came with the selection's change, while it is recent.
    std::lock_guard lock(m_mutex);
    if (m_last && std::chrono::steady_clock::now() - m_last->at <= kRecentPointer) return m_last;
    return std::nullopt;
}

DesktopReport GnomeShellHelper::report() {
    return report_asking([this] { return ask(); });
}

const char* GnomeShellHelper::state_name(State state) {
    switch (state) {
        case State::Missing:
            return "missing";
        case State::Installed:
            return "installed";
        case State::Off:
            return "off";
        case State::Active:
            return "active";
        case State::Unavailable:
            return "unavailable";
    }
    return "missing";
}

GnomeShellHelper::State GnomeShellHelper::state() {
    if (m_name && m_name->state() == ProgramBusName::State::Taken) return State::Unavailable;
    if (m_running) return State::Active;
    std::error_code error;
    const auto dir = m_extensions_dir / std::string(kGnomeExtensionUuid);
    if (!std::filesystem::exists(dir / "metadata.json", error)) return State::Missing;
    Settings shell{shell_settings()};
    if (shell.settings && has_key(shell.settings, "disable-user-extensions") &&
        g_settings_get_boolean(shell.settings, "disable-user-extensions")) {
        return State::Off;
    }
    return State::Installed;
}

std::expected<void, std::string> GnomeShellHelper::install(Files& files) {
    if (!connect()) return std::unexpected(std::string("GNOME Shell is not reachable"));
    GVariant* reply = g_dbus_connection_call_sync(
        m_bus, kGnomeShellName, "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.gnome.Shell", "ShellVersion"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr);
    std::optional<int> major;
    if (reply) {
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
            major = gnome_shell_major(g_variant_get_string(value, nullptr));
        }
        g_variant_unref(value);
        g_variant_unref(reply);
    }
    if (!major) return std::unexpected(std::string("GNOME Shell did not say its version"));
    if (auto written = write_gnome_extension(files, m_extensions_dir, *major); !written) {
        return written;
    }
    Settings shell{shell_settings()};
    if (!shell.settings) return std::unexpected(std::string("GNOME Shell's settings are missing"));
    const std::string uuid(kGnomeExtensionUuid);
    auto enabled = strings(shell.settings, "enabled-extensions");
    if (std::ranges::find(enabled, uuid) == enabled.end()) enabled.push_back(uuid);
    bool stored = set_strings(shell.settings, "enabled-extensions", enabled);
    // A user who once turned it off in the Extensions app keeps it listed there.
    if (has_key(shell.settings, "disabled-extensions")) {
        auto disabled = strings(shell.settings, "disabled-extensions");
        if (std::erase(disabled, uuid) > 0) {
            stored = set_strings(shell.settings, "disabled-extensions", disabled) && stored;
        }
    }
    g_settings_sync();
    if (!stored) return std::unexpected(std::string("GNOME Shell's settings could not be changed"));
    return {};
}

}  // namespace marlowen
