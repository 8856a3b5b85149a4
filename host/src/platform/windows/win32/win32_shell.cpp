/*
 * Carries out the shell's window, monitor and folder requests with Win32 calls. Each window is
 * found by its label through native(), which yields a Win32Native or null, so a request on an
 * unknown label fails quietly. Pages rest in steps: hiding windows runs quiet_begins, which lowers
 * hidden pages and starts a timer on the first table window, and when that timer fires,
 * quiet_period_over suspends them. Showing a window or handing its page a message first brings the
 * page back to running through rest. Monitors are reported in physical pixels with a scale of DPI
 * over 96.
 */
#include "platform/windows/win32/win32_shell.hpp"

#include <knownfolders.h>
#include <objbase.h>
#include <shellscalingapi.h>
#include <shlobj.h>

#include <cmath>
#include <cstdint>

#include "app/page_bridge.hpp"
#include "app/window_table.hpp"
#include "base/geometry.hpp"
#include "platform/windows/win32/win32_main_thread.hpp"

namespace marlowen {
namespace {

// The DPI of 100 % scale: a monitor at 144 DPI gets scale 144 / 96 = 1.5.
constexpr double kDefaultDpi = 96.0;

// Turns edges into origin and extent: left 100 and right 300 give x 100 and width 200.
Rect rect_of(const RECT& r) {
    return Rect{static_cast<double>(r.left), static_cast<double>(r.top),
                static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)};
}

// Returning TRUE keeps EnumDisplayMonitors going, so every monitor is appended to the vector
// passed through data.
BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* list = reinterpret_cast<std::vector<HMONITOR>*>(data);
    list->push_back(monitor);
    return TRUE;
}

std::vector<HMONITOR> monitor_handles() {
    std::vector<HMONITOR> handles;
    EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&handles));
    return handles;
}

// Returns nullopt when the call fails or yields an empty path. The buffer is freed on every path,
// as the known-folder call requires, and freeing null does nothing.
std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    std::optional<std::filesystem::path> folder;
    if (SUCCEEDED(result) && path != nullptr && *path != L'\0')
        folder = std::filesystem::path(path);
    CoTaskMemFree(path);
    return folder;
}

LONG_PTR ex_style(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }

}  // namespace

// A null or unknown monitor gives nullopt. When the effective DPI cannot be read, or reads zero,
// the scale stays 1.0 rather than dividing down to zero.
std::optional<Monitor> monitor_info(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
    UINT dpi_x = 0;
    UINT dpi_y = 0;
    double scale = 1.0;
    if (SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) && dpi_x > 0) {
        scale = dpi_x / kDefaultDpi;
    }
    return Monitor{rect_of(info.rcMonitor), rect_of(info.rcWork), scale};
}

// The starting rest follows the window's real visibility: a window already shown starts at kShown
// and one still hidden at kHidden. A null view only clears the pointer.
void Win32Shell::set_view(std::string_view label, PageView* view) {
    Win32Native* handles = native(label);
    if (handles == nullptr) return;
    handles->view = view;
    if (view == nullptr) return;
    const bool visible = IsWindowVisible(handles->window) != FALSE;
    view->set_visible(visible);
    handles->rest = visible ? PageRest::kShown : PageRest::kHidden;
}

void Win32Shell::rest_when_quiet(std::chrono::seconds quiet) {
    m_quiet = quiet;
    quiet_begins();
}

// Steps compare the old and new rest against the enum order kShown < kHidden < kLowered <
// kSuspended. Going from kSuspended to kShown resumes, turns memory-low off, then makes the view
// visible; going from kShown to kSuspended hides the view, sets memory low, then suspends. A null
// view or an unchanged rest does nothing.
void Win32Shell::rest(Win32Native& page, PageRest to) {
    PageView* view = page.view;
    const PageRest from = page.rest;
    if (view == nullptr || from == to) return;
    page.rest = to;
    if (from == PageRest::kSuspended) view->resume();
    // Memory-low changes only when the move crosses the kLowered boundary, so going from kLowered
    // to kSuspended leaves it on.
    if (const bool low = to >= PageRest::kLowered; (from >= PageRest::kLowered) != low) {
        view->set_memory_low(low);
    }
    if ((from == PageRest::kShown) != (to == PageRest::kShown)) {
        view->set_visible(to == PageRest::kShown);
    }
    if (to == PageRest::kSuspended) view->suspend();
}

// Stopping the quiet timer first keeps it from suspending pages once a window is back on screen.
void Win32Shell::shown(std::string_view label) {
    quiet_ends();
    if (Win32Native* page = native(label)) rest(*page, PageRest::kShown);
}

// Does nothing unless resting is on and no window is visible. Only pages at exactly kHidden are
// lowered, so a suspended page is not woken here.
void Win32Shell::quiet_begins() {
    if (!m_quiet || !every_window_hidden()) return;
    for (const WindowSpec& spec : kWindowTable) {
        Win32Native* page = native(spec.label);
        if (page != nullptr && page->rest == PageRest::kHidden) rest(*page, PageRest::kLowered);
    }
    HWND timer_window = window(kWindowTable.front().label);
    // The timer is started once. m_quiet_running is set only when SetTimer succeeds, so a failed
    // start is tried again at the next hide.
    if (m_quiet_running || timer_window == nullptr) return;
    const auto period = std::chrono::duration_cast<std::chrono::milliseconds>(*m_quiet);
    m_quiet_running =
        SetTimer(timer_window, kQuietTimer, static_cast<UINT>(period.count()), nullptr) != 0;
}

// Does nothing when no timer runs; clearing the flag lets quiet_begins start a fresh period.
void Win32Shell::quiet_ends() {
    if (!m_quiet_running) return;
    KillTimer(window(kWindowTable.front().label), kQuietTimer);
    m_quiet_running = false;
}

// The timer is killed first, so it fires once per period. Then, if every window is still hidden,
// each page with a view is suspended from whatever rest it had.
void Win32Shell::quiet_period_over() {
    quiet_ends();
    if (!m_quiet || !every_window_hidden()) return;
    for (const WindowSpec& spec : kWindowTable) {
        if (Win32Native* page = native(spec.label)) rest(*page, PageRest::kSuspended);
    }
}

HWND Win32Shell::window(std::string_view label) {
    Win32Native* handles = native(label);
    return handles != nullptr ? handles->window : nullptr;
}

PageView* Win32Shell::view(std::string_view label) {
    Win32Native* handles = native(label);
    return handles != nullptr ? handles->view : nullptr;
}

std::optional<bool> Win32Shell::is_visible(std::string_view label) {
    HWND w = window(label);
    if (w == nullptr) return std::nullopt;
    return IsWindowVisible(w) != FALSE;
}

// The page is brought back to running before its window appears, so it is drawn and answers at
// once.
bool Win32Shell::show(std::string_view label) {
    HWND w = window(label);
    if (w == nullptr) return false;
    shown(label);
    ShowWindow(w, SW_SHOW);
    return true;
}

bool Win32Shell::hide(std::string_view label) {
    Win32Native* page = native(label);
    if (page == nullptr || page->window == nullptr) return false;
    ShowWindow(page->window, SW_HIDE);
    // A window hidden again leaves its page as far as it rests already.
    if (page->rest == PageRest::kShown) rest(*page, PageRest::kHidden);
    // Runs after ShowWindow, so every_window_hidden already sees this window as hidden.
    quiet_begins();
    return true;
}

bool Win32Shell::focus(std::string_view label) {
    HWND w = window(label);
    if (w == nullptr) return false;
    SetForegroundWindow(w);
    // The window passes the focus on to its web view (see the window procedure).
    SetFocus(w);
    return true;
}

bool Win32Shell::center(std::string_view label) {
    HWND w = window(label);
    if (w == nullptr) return false;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    RECT frame{};
    if (!GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), &info) ||
        !GetWindowRect(w, &frame)) {
        return false;
    }
    const RECT& area = info.rcWork;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centers in the work area, which leaves out the taskbar: a 1920-wide area at left 0 and an
    // 800-wide frame give x = (1920 - 800) / 2 = 560.
    const int x = area.left + ((area.right - area.left) - width) / 2;
    const int y = area.top + ((area.bottom - area.top) - height) / 2;
    return SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}

bool Win32Shell::set_logical_size(std::string_view label, double w, double h) {
    HWND window = this->window(label);
    if (window == nullptr) return false;
    // The size of the page, at the window's own scale; the frame, if any, comes on top.
    const UINT dpi = GetDpiForWindow(window);
    const double scale = dpi > 0 ? dpi / kDefaultDpi : 1.0;
    // At scale 1.5 a logical width of 400 asks for a 600-pixel client area; each side is at least
    // 1 pixel.
    RECT frame{0, 0, std::max<LONG>(1, to_pixel(w * scale)),
               std::max<LONG>(1, to_pixel(h * scale))};
    // Grows the client rectangle by the frame that the window's style and extended style draw at
    // its DPI, with no menu. The outer size passed to SetWindowPos then gives the page the
    // requested size.
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(ex_style(window)), dpi);
    return SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}

bool Win32Shell::set_logical_position(std::string_view label, double x, double y) {
    HWND window = this->window(label);
    if (window == nullptr) return false;
    // Monitors whose info cannot be read are dropped. The index of the monitor under the pointer
    // is taken as list.size() before the push, so it points into list and not into handles.
    const std::vector<HMONITOR> handles = monitor_handles();
    std::vector<Monitor> list;
    std::optional<std::size_t> under_pointer;
    POINT pointer{};
    const HMONITOR pointer_monitor =
        GetCursorPos(&pointer) ? MonitorFromPoint(pointer, MONITOR_DEFAULTTONULL) : nullptr;
    for (HMONITOR handle : handles) {
        if (auto monitor = monitor_info(handle)) {
            if (handle == pointer_monitor) under_pointer = list.size();
            list.push_back(*monitor);
        }
    }
    const UINT dpi = GetDpiForWindow(window);
    const PhysicalPoint p =
        logical_to_physical(list, x, y, dpi > 0 ? dpi / kDefaultDpi : 1.0, under_pointer);
    return SetWindowPos(window, nullptr, p.x, p.y, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}

bool Win32Shell::set_physical_position(std::string_view label, std::int32_t x, std::int32_t y) {
    HWND window = this->window(label);
    if (window == nullptr) return false;
    return SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) !=
           0;
}

std::optional<Size> Win32Shell::physical_size(std::string_view label) {
    HWND window = this->window(label);
    RECT frame{};
    if (window == nullptr || !GetWindowRect(window, &frame)) return std::nullopt;
    return Size{static_cast<double>(frame.right - frame.left),
                static_cast<double>(frame.bottom - frame.top)};
}

std::optional<Monitor> Win32Shell::window_monitor(std::string_view label) {
    HWND window = this->window(label);
    if (window == nullptr) return std::nullopt;
    return monitor_info(MonitorFromWindow(window, MONITOR_DEFAULTTONULL));
}

bool Win32Shell::set_activatable(std::string_view label, bool activatable) {
    HWND window = this->window(label);
    if (window == nullptr) return false;
    LONG_PTR style = ex_style(window);
    style = activatable ? (style & ~LONG_PTR{WS_EX_NOACTIVATE}) : (style | WS_EX_NOACTIVATE);
    // SetWindowLongPtrW returns the previous style, which may be zero, so the last error is
    // cleared first and a zero return counts as failure only when an error was set.
    SetLastError(0);
    return SetWindowLongPtrW(window, GWL_EXSTYLE, style) != 0 || GetLastError() == 0;
}

bool Win32Shell::show_on_top_without_activation(std::string_view label) {
    HWND window = this->window(label);
    if (window == nullptr) return false;
    shown(label);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    // Above the other always-on-top windows; a refusal leaves the window shown where it is.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    return true;
}

std::optional<SystemWindow> Win32Shell::active_window() {
    HWND foreground = GetForegroundWindow();
    if (foreground == nullptr) return std::nullopt;
    // The HWND travels as an integer; activate_window turns it back and checks it with IsWindow,
    // since the window may be gone by then.
    return static_cast<SystemWindow>(reinterpret_cast<std::uintptr_t>(foreground));
}

std::optional<SystemWindow> Win32Shell::system_window(std::string_view label) {
    HWND w = window(label);
    if (w == nullptr) return std::nullopt;
    return static_cast<SystemWindow>(reinterpret_cast<std::uintptr_t>(w));
}

bool Win32Shell::activate_window(SystemWindow window) {
    HWND w = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
    if (IsWindow(w) == FALSE) return false;
    // Allowed while this program is the foreground one, as the card that holds the keyboard is.
    return SetForegroundWindow(w) != FALSE;
}

void Win32Shell::post_to_main(std::function<void()> task) {
    marlowen::post_to_main(std::move(task));
}

void Win32Shell::deliver_to_view(Win32Native& native, const std::string& event,
                                 const std::string& payload_json) {
    hand_over(native, event_message(event, payload_json));
}

void Win32Shell::reply(std::string_view label, const std::string& json) {
    if (Win32Native* page = native(label)) hand_over(*page, json);
}

void Win32Shell::hand_over(Win32Native& page, const std::string& json) {
    if (page.view == nullptr) return;
    if (page.rest == PageRest::kSuspended) {
        // A suspended page would hold the message, and a selection for the card must be answered
        // now. Its window still hidden, it rests again after another quiet period.
        rest(page, PageRest::kLowered);
        quiet_begins();
    }
    page.view->post_message(json);
}

// As in set_logical_position, monitors whose info fails are left out, so the list may be shorter
// than the system's.
std::vector<Monitor> Win32Shell::monitors() {
    std::vector<Monitor> list;
    for (HMONITOR handle : monitor_handles()) {
        if (auto monitor = monitor_info(handle)) list.push_back(*monitor);
    }
    return list;
}

std::optional<Monitor> Win32Shell::primary_monitor() {
    // The primary monitor is the one that holds the screen's origin.
    return monitor_info(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL));
}

std::optional<std::filesystem::path> Win32Shell::roaming_data_dir() {
    return known_folder(FOLDERID_RoamingAppData);
}

std::optional<std::filesystem::path> Win32Shell::local_data_dir() {
    return known_folder(FOLDERID_LocalAppData);
}

void Win32Shell::exit(int status) { quit_message_loop(status); }

}  // namespace marlowen
