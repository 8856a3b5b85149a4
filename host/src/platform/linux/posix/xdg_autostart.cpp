/*
 * Writes, removes and inspects the program's desktop autostart entry, and builds command strings
 * that point a desktop at its executable. autostart_entry builds the entry's text through a GLib
 * key file, enable writes that text to entry_file, and enabled reads the file back and weighs its
 * Hidden and autostart-enabled keys. own_executable and card_command resolve and quote the
 * executable for callers.
 */
#include "platform/linux/posix/xdg_autostart.hpp"

#include <dirent.h>
#include <glib.h>

#include <cerrno>
#include <system_error>

#include "app/identity.hpp"

namespace marlowen {
namespace {

constexpr const char* kGroup = "Desktop Entry";

// Inside the double quotes of an Exec argument, these four characters take a backslash; a
// percent sign would start a field code and is doubled.
std::string quoted_exec_argument(const std::string& path) {
    // Example: the path /x/a$b%c comes out as "/x/a\$b%%c", quotes included; every other byte,
    // spaces too, passes unchanged.
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace

std::string autostart_entry(const std::filesystem::path& executable) {
    GKeyFile* file = g_key_file_new();
    const std::string name(kProductName);
    g_key_file_set_string(file, kGroup, "Type", "Application");
    g_key_file_set_string(file, kGroup, "Name", name.c_str());
    g_key_file_set_string(file, kGroup, "Comment", "Timestamps in your own time zone");
    // As a string value the argument is escaped once more (backslashes, line breaks): the key
    // file does that.
    g_key_file_set_string(file, kGroup, "Exec", quoted_exec_argument(executable.string()).c_str());
    g_key_file_set_string(file, kGroup, "Terminal", "false");
    g_key_file_set_string(file, kGroup, "X-GNOME-Autostart-enabled", "true");
    gsize length = 0;
    gchar* text = g_key_file_to_data(file, &length, nullptr);
    // A null result from g_key_file_to_data becomes an empty entry instead of a null pointer
    // handed to std::string.
    std::string entry(text != nullptr ? text : "", length);
    g_free(text);
    g_key_file_free(file);
    return entry;
}

bool XdgAutostart::enable() {
    std::error_code error;
    // A failure to create the folder is not reported here; it shows up as g_file_set_contents
    // failing below, which alone decides the result.
    std::filesystem::create_directories(m_dir, error);
    const std::string entry = autostart_entry(m_executable);
    return g_file_set_contents(entry_file().c_str(), entry.data(),
                               static_cast<gssize>(entry.size()), nullptr) != FALSE;
}

bool XdgAutostart::disable() {
    std::error_code error;
    // std::filesystem::remove sets no error for a file that is absent, so disabling when no entry
    // exists returns true.
    std::filesystem::remove(entry_file(), error);
    return !error;
}

std::optional<bool> XdgAutostart::enabled() const {
    // The folder is checked first so that a missing folder reads as off, while one that exists but
    // cannot be opened reads as unknown.
    if (DIR* dir = opendir(m_dir.c_str())) {
        closedir(dir);
    } else {
        if (errno == ENOENT) return false;
        return std::nullopt;
    }
    GKeyFile* file = g_key_file_new();
    GError* error = nullptr;
    const bool loaded =
        g_key_file_load_from_file(file, entry_file().c_str(), G_KEY_FILE_NONE, &error) != FALSE;
    std::optional<bool> answer;
    if (loaded) {
        const bool hidden = g_key_file_get_boolean(file, kGroup, "Hidden", nullptr) != FALSE;
        GError* missing = nullptr;
        const bool switched_on =
            g_key_file_get_boolean(file, kGroup, "X-GNOME-Autostart-enabled", &missing) != FALSE;
        // Only an autostart-enabled key that is present and false switches the entry off; an
        // absent or unparsable key leaves it on.
        const bool gnome_off = missing == nullptr && !switched_on;
        if (missing != nullptr) g_error_free(missing);
        answer = !hidden && !gnome_off;
    } else if (g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
        // No entry file means off; a file error other than these two leaves the answer empty.
        answer = false;
    } else if (error != nullptr && error->domain == G_KEY_FILE_ERROR) {
        // Not an entry a desktop would start.
        answer = false;
    }
    if (error != nullptr) g_error_free(error);
    g_key_file_free(file);
    return answer;
}

std::optional<std::filesystem::path> own_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) return std::nullopt;
    return path;
}

std::string card_command(const std::filesystem::path& executable, const char* found_in_path) {
    std::error_code error;
    // equivalent yields false and sets an error when either path does not exist, so an
    // unresolvable found_in_path falls through to the whole path.
    if (found_in_path != nullptr && std::filesystem::equivalent(executable, found_in_path, error)) {
        return "marlowen --card";
    }
    // Quoted for the desktops' command fields, which split on spaces as a shell does.
    std::string quoted = "'";
    for (char c : executable.string()) {
        // Each single quote closes the quoting, adds an escaped quote and reopens it: /opt/it's
        // gives '/opt/it'\''s' --card.
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "' --card";
}

}  // namespace marlowen
