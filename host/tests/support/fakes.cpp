#include "support/fakes.hpp"

#include <stdexcept>

namespace marlowen::testing {

// ---- FakeShell ----

FakeShell::FakeShell() {
    // The shell starts with three windows with ids 1 to 3; tests reshape or drop them with
    // set_window and remove_window.
    m_windows.emplace("card", Window{.id = 1});
    m_windows.emplace("popup", Window{.id = 2});
    m_windows.emplace("welcome", Window{.id = 3});
}

FakeShell::Window FakeShell::window(std::string_view label) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.find(label);
    // An unknown label gives a default Window rather than an error.
    return it == m_windows.end() ? Window{} : it->second;
}

void FakeShell::set_window(std::string_view label, const Window& window) {
    std::lock_guard lock(m_mutex);
    Window replacement = window;
    // An id of 0 keeps the existing window's id, so set_window("card", Window{.visible = true})
    // leaves card's id at 1. A new label given id 0 keeps 0.
    if (const Window* old = find(label); old != nullptr && replacement.id == 0) {
        replacement.id = old->id;
    }
    m_windows.insert_or_assign(std::string(label), replacement);
}

void FakeShell::remove_window(std::string_view label) {
    std::lock_guard lock(m_mutex);
    if (const auto it = m_windows.find(label); it != m_windows.end()) m_windows.erase(it);
}

std::vector<Emission> FakeShell::emissions() const {
    std::lock_guard lock(m_mutex);
    return m_emissions;
}

std::vector<Emission> FakeShell::emissions_of(std::string_view event) const {
    std::vector<Emission> found;
    // emissions() takes the copy under the lock; the filtering then runs without it.
    for (const Emission& emission : emissions()) {
        if (emission.event == event) found.push_back(emission);
    }
    return found;
}

std::vector<std::string> FakeShell::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void FakeShell::clear_calls() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

std::optional<int> FakeShell::exit_status() const {
    std::lock_guard lock(m_mutex);
    return m_exit_status;
}

// Callers hold m_mutex, and the pointer stays valid only while the map is not changed.
FakeShell::Window* FakeShell::find(std::string_view label) {
    const auto it = m_windows.find(label);
    return it == m_windows.end() ? nullptr : &it->second;
}

// Also expects m_mutex to be held.
void FakeShell::record(std::string call) { m_calls.push_back(std::move(call)); }

std::optional<SystemWindow> FakeShell::active() const {
    std::lock_guard lock(m_mutex);
    return m_active;
}

void FakeShell::set_active(std::optional<SystemWindow> window) {
    std::lock_guard lock(m_mutex);
    m_active = window;
}

bool FakeShell::window_exists(std::string_view label) {
    std::lock_guard lock(m_mutex);
    return find(label) != nullptr;
}

std::optional<bool> FakeShell::is_visible(std::string_view label) {
    std::lock_guard lock(m_mutex);
    Window* window = find(label);
    if (window == nullptr) return std::nullopt;
    return window->visible;
}

bool FakeShell::show(std::string_view label) {
    std::lock_guard lock(m_mutex);
    // The call is logged before the lookup, so an attempt on a missing window is recorded even
    // though it returns false.
    record("show " + std::string(label));
    Window* window = find(label);
    if (window == nullptr) return false;
    window->visible = true;
    return true;
}

bool FakeShell::hide(std::string_view label) {
    std::lock_guard lock(m_mutex);
    record("hide " + std::string(label));
    Window* window = find(label);
    if (window == nullptr) return false;
    window->visible = false;
    // Hiding the active native window leaves no active window.
    if (window->native && m_active == window->id) m_active.reset();
    return true;
}

bool FakeShell::focus(std::string_view label) {
    std::lock_guard lock(m_mutex);
    record("focus " + std::string(label));
    Window* window = find(label);
    if (window == nullptr) return false;
    // focused counts calls, and only a native, activatable window becomes the active one.
    ++window->focused;
    if (window->native && window->activatable) m_active = window->id;
    return true;
}

bool FakeShell::center(std::string_view label) {
    std::lock_guard lock(m_mutex);
    record("center " + std::string(label));
    return find(label) != nullptr;
}

bool FakeShell::set_logical_size(std::string_view label, double w, double h) {
    std::lock_guard lock(m_mutex);
    record("set_logical_size " + std::string(label));
    Window* window = find(label);
    if (window == nullptr) return false;
    window->logical_size = Size{w, h};
    return true;
}

bool FakeShell::set_logical_position(std::string_view label, double x, double y) {
    std::lock_guard lock(m_mutex);
    record("set_logical_position " + std::string(label));
    Window* window = find(label);
    if (window == nullptr) return false;
    window->logical_position = Point{x, y};
    return true;
}

bool FakeShell::set_physical_position(std::string_view label, std::int32_t x, std::int32_t y) {
    std::lock_guard lock(m_mutex);
    record("set_physical_position " + std::string(label));
    Window* window = find(label);
    if (window == nullptr) return false;
    window->physical_position = PhysicalPoint{x, y};
    return true;
}

std::optional<Size> FakeShell::physical_size(std::string_view label) {
    std::lock_guard lock(m_mutex);
    Window* window = find(label);
    if (window == nullptr) return std::nullopt;
    return window->physical_size;
}

std::optional<Monitor> FakeShell::window_monitor(std::string_view label) {
    std::lock_guard lock(m_mutex);
    Window* window = find(label);
    if (window == nullptr) return std::nullopt;
    return window->monitor;
}

bool FakeShell::set_activatable(std::string_view label, bool activatable) {
    std::lock_guard lock(m_mutex);
    record(std::string(activatable ? "activatable " : "not_activatable ") + std::string(label));
    Window* window = find(label);
    // Non-native windows refuse, after the attempt has been logged.
    if (window == nullptr || !window->native) return false;
    window->activatable = activatable;
    return true;
}

bool FakeShell::shows_clear_pixels(std::string_view) {
    std::lock_guard lock(m_mutex);
    return clear_pixels;
}

void FakeShell::set_corner_radius(std::string_view label, double radius) {
    std::lock_guard lock(m_mutex);
    // Not logged, unlike the other setters, and unknown labels are ignored.
    if (Window* window = find(label)) window->corner_radius = radius;
}

bool FakeShell::show_on_top_without_activation(std::string_view label) {
    std::lock_guard lock(m_mutex);
    record("show_on_top " + std::string(label));
    Window* window = find(label);
    if (window == nullptr || !window->native) return false;
    // Shows the window but leaves m_active unchanged.
    window->visible = true;
    return true;
}

std::optional<SystemWindow> FakeShell::active_window() {
    std::lock_guard lock(m_mutex);
    return m_active;
}

std::optional<SystemWindow> FakeShell::system_window(std::string_view label) {
    std::lock_guard lock(m_mutex);
    Window* window = find(label);
    // Only native windows have a system window, and the window's id serves as its handle.
    if (window == nullptr || !window->native) return std::nullopt;
    return window->id;
}

bool FakeShell::activate_window(SystemWindow window) {
    std::lock_guard lock(m_mutex);
    record("activate " + std::to_string(window));
    // Any id is accepted, even one that no window has.
    m_active = window;
    return true;
}

bool FakeShell::emit_to(std::string_view label, std::string_view event, const Json& payload) {
    std::lock_guard lock(m_mutex);
    m_emissions.push_back({std::string(label), std::string(event), payload});
    return true;
}

bool FakeShell::emit_all(std::string_view event, const Json& payload) {
    // The hook runs before the lock is taken, outside the shell's mutex.
    if (before_emit_all) before_emit_all(event, payload);
    std::lock_guard lock(m_mutex);
    // A null label marks an emission to all windows.
    m_emissions.push_back({std::nullopt, std::string(event), payload});
    return true;
}

bool FakeShell::emit_ordered_to(std::string_view label, std::string_view event,
                                const OrderedJson& payload) {
    // The ordered payload is serialized outside the lock and stored twice: as text, which keeps
    // its key order, and parsed, for comparisons.
    std::string text = to_compact_json(payload);
    std::lock_guard lock(m_mutex);
    m_emissions.push_back(
        {std::string(label), std::string(event), Json::parse(text), std::move(text)});
    return true;
}

std::vector<Monitor> FakeShell::monitors() {
    std::lock_guard lock(m_mutex);
    return monitor_list;
}

std::optional<Monitor> FakeShell::primary_monitor() {
    std::lock_guard lock(m_mutex);
    return primary;
}

std::optional<std::filesystem::path> FakeShell::roaming_data_dir() {
    std::lock_guard lock(m_mutex);
    return roaming;
}

std::optional<std::filesystem::path> FakeShell::local_data_dir() {
    std::lock_guard lock(m_mutex);
    return local;
}

void FakeShell::exit(int status) {
    std::lock_guard lock(m_mutex);
    record("exit");
    // Only records the status; the process keeps running.
    m_exit_status = status;
}

// ---- FakeDesktop ----

std::expected<void, std::string> FakeDesktop::write_clipboard(std::string_view text) {
    // The throw is checked before the returned error, so a test that sets both sees the throw.
    if (clipboard_throws) throw std::runtime_error("clipboard exploded");
    if (clipboard_error) return std::unexpected(*clipboard_error);
    clipboard.emplace_back(text);
    return {};
}

bool FakeDesktop::open_url(std::string_view url) {
    opened_urls.emplace_back(url);
    return true;
}

bool FakeDesktop::set_autostart(bool on) {
    autostart = on;
    return true;
}

std::optional<bool> FakeDesktop::autostart_enabled() { return autostart; }

void FakeDesktop::start_watcher() { ++watcher_starts; }

// ---- FakeClock ----

FakeClock::FakeClock(std::chrono::system_clock::time_point start) : m_now(start) {}

std::chrono::system_clock::time_point FakeClock::now() {
    std::lock_guard lock(m_mutex);
    return m_now;
}

std::chrono::steady_clock::time_point FakeClock::steady_now() {
    std::lock_guard lock(m_mutex);
    // Steady time reuses the system time since its epoch, so both clocks advance together.
    return std::chrono::steady_clock::time_point(m_now.time_since_epoch());
}

bool FakeClock::sleep_for(std::chrono::milliseconds duration, std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    // The deadline is in fake time and is reached only through advance().
    const auto deadline = m_now + duration;
    m_sleeps.push_back(duration);
    // Counting and notifying here lets wait_for_sleepers see the thread before it blocks.
    ++m_sleepers;
    m_changed.notify_all();
    // Returns true once advance() reaches the deadline, or false if a stop is requested first.
    const bool woke = m_changed.wait(lock, stop, [&] { return m_now >= deadline; });
    --m_sleepers;
    // Tells anyone waiting on the sleeper count that it has dropped.
    m_changed.notify_all();
    return woke;
}

void FakeClock::advance(std::chrono::milliseconds step) {
    std::lock_guard lock(m_mutex);
    m_now += step;
    // Wakes every sleeper to recheck its deadline. After sleep_for(500 ms), advancing 300 ms
    // leaves the sleeper waiting, and another 200 ms wakes it.
    m_changed.notify_all();
}

bool FakeClock::wait_for_sleepers(std::size_t count) {
    std::unique_lock lock(m_mutex);
    // Waits up to 10 seconds of real time for exactly count sleepers, and returns false if that
    // count was not reached in time.
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_sleepers == count; });
}

std::vector<std::chrono::milliseconds> FakeClock::sleeps() const {
    std::lock_guard lock(m_mutex);
    return m_sleeps;
}

// ---- RecordingFiles ----

void RecordingFiles::record(std::string_view what, const std::filesystem::path& file) {
    std::lock_guard lock(m_mutex);
    // Only the file name is kept, as in "replace settings.json", so entries do not depend on the
    // temporary folder's path.
    m_changes.push_back(std::string(what) + " " + file.filename().string());
}

std::vector<std::string> RecordingFiles::changes() const {
    std::lock_guard lock(m_mutex);
    return m_changes;
}

std::vector<std::string> RecordingFiles::changes_to(std::string_view name) const {
    std::vector<std::string> found;
    for (const std::string& change : changes()) {
        // Built by append: GCC 12's -Wrestrict misreads `" " + std::string(name)` when inlined.
        std::string suffix(1, ' ');
        suffix.append(name);
        // Matches entries whose name part is name, so name settings.json picks out "append
        // settings.json".
        if (change.ends_with(suffix)) found.push_back(change);
    }
    return found;
}

std::optional<std::string> RecordingFiles::read(const std::filesystem::path& file) {
    // Reads, sizes, directory creation and leftover removal are passed on without being recorded.
    return m_inner.read(file);
}

std::optional<std::uint64_t> RecordingFiles::size(const std::filesystem::path& file) {
    return m_inner.size(file);
}

bool RecordingFiles::create_directories(const std::filesystem::path& dir) {
    return m_inner.create_directories(dir);
}

bool RecordingFiles::replace(const std::filesystem::path& file, std::string_view bytes,
                             FileAccess access) {
    // Logged before the inner call, so failed changes are recorded too.
    record("replace", file);
    return m_inner.replace(file, bytes, access);
}

bool RecordingFiles::append(const std::filesystem::path& file, std::string_view bytes) {
    record("append", file);
    return m_inner.append(file, bytes);
}

bool RecordingFiles::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    // A rename is logged under its source name.
    record("rename", from);
    return m_inner.rename(from, to);
}

bool RecordingFiles::remove(const std::filesystem::path& file) {
    record("remove", file);
    return m_inner.remove(file);
}

void RecordingFiles::remove_leftovers(const std::filesystem::path& file) {
    m_inner.remove_leftovers(file);
}

}  // namespace marlowen::testing
