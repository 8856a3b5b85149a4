#include "platform/windows/win32/win32_windows.hpp"

#include <dwmapi.h>

#include "app/identity.hpp"
#include "app/window_table.hpp"
#include "base/geometry.hpp"
#include "platform/windows/win32/win32_shell.hpp"
#include "platform/windows/win32/win32_text.hpp"

namespace marlowen {
namespace {

// Not resizable; no frame for the card and the popup. The card floats beside another
// application's selection: it never becomes the foreground window by being shown or clicked,
// stays out of the taskbar and Alt+Tab (a tool window, which also shows on every virtual
// desktop), and stays above other windows.
constexpr DWORD kCardExStyle = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

DWORD style_of(const WindowSpec& spec) {
    return spec.framed ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX : WS_POPUP;
}

DWORD ex_style_of(const WindowSpec& spec) {
    DWORD style = spec.in_taskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    if (spec.always_on_top) style |= WS_EX_TOPMOST;
    if (!spec.takes_focus) style |= WS_EX_NOACTIVATE;
    return style;
}

// The system's drop shadow for the windows that take the focus; the card's page draws its own.
bool has_shadow(const WindowSpec& spec) { return spec.takes_focus; }

constexpr wchar_t kPlainClass[] = L"Marlowen.Window";
constexpr wchar_t kShadowClass[] = L"Marlowen.ShadowedWindow";

struct WindowState {
    std::string_view label;
    Win32Shell* shell;
};

WindowState* state_of(HWND window) {
    return reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

PageView* view_of(HWND window) {
    WindowState* state = state_of(window);
    return state != nullptr ? state->shell->view(state->label) : nullptr;
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcW(window, message, wparam, lparam);
    }
    WindowState* state = state_of(window);
    switch (message) {
        case WM_SIZE:
            if (PageView* view = view_of(window)) {
                RECT client{};
                GetClientRect(window, &client);
                view->fit(client);
            }
            return 0;
        case WM_SETFOCUS:
            if (PageView* view = view_of(window)) view->take_focus();
            return 0;
        case WM_ACTIVATE:
            if (state != nullptr && LOWORD(wparam) == WA_INACTIVE) {
                state->shell->window_deactivated(state->label);
            }
            return DefWindowProcW(window, message, wparam, lparam);
        case WM_CLOSE:
            if (state != nullptr && state->shell->window_close_requested(state->label)) return 0;
            return DefWindowProcW(window, message, wparam, lparam);
        case WM_DPICHANGED: {
            // Keeps the page's logical size on a monitor of another scale.
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_TIMER:
            if (state != nullptr && wparam == kQuietTimer) {
                state->shell->quiet_period_over();
                return 0;
            }
            return DefWindowProcW(window, message, wparam, lparam);
        case WM_ERASEBKGND:
            // The page paints everything; an erased background would flash before it.
            return 1;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool register_class(const wchar_t* name, UINT style) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.style = style;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = name;
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The outer size for a page of width x height logical pixels at the system's scale; a window
// that later lands on a monitor of another scale is resized by WM_DPICHANGED.
SIZE outer_size(const WindowSpec& spec) {
    const UINT dpi = GetDpiForSystem();
    const double scale = dpi > 0 ? dpi / 96.0 : 1.0;
    RECT frame{0, 0, to_pixel(spec.width * scale), to_pixel(spec.height * scale)};
    AdjustWindowRectExForDpi(&frame, style_of(spec), FALSE, ex_style_of(spec), dpi);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

POINT centred_on_primary(SIZE size) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) {
        return POINT{0, 0};
    }
    const RECT& area = info.rcWork;
    return POINT{area.left + ((area.right - area.left) - size.cx) / 2,
                 area.top + ((area.bottom - area.top) - size.cy) / 2};
}

}  // namespace

std::expected<void, std::string> create_windows(Win32Shell& shell) {
    if (!register_class(kPlainClass, 0) || !register_class(kShadowClass, CS_DROPSHADOW)) {
        return std::unexpected(std::string("cannot register the window classes"));
    }
    for (const WindowSpec& spec : kWindowTable) {
        const SIZE size = outer_size(spec);
        const POINT origin = spec.centred ? centred_on_primary(size) : POINT{0, 0};
        // Lives as long as the window, which lives as long as the process.
        auto* state = new WindowState{spec.label, &shell};
        HWND window = CreateWindowExW(
            ex_style_of(spec), has_shadow(spec) ? kShadowClass : kPlainClass,
            widen(std::string(spec.title)).c_str(), style_of(spec), origin.x, origin.y, size.cx,
            size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), state);
        if (window == nullptr) {
            delete state;
            return std::unexpected("cannot create the window " + std::string(spec.label));
        }
        if (spec.label == kCardLabel) {
            // Said again on the live window, whatever the creation made of the flags.
            SetWindowLongPtrW(window, GWL_EXSTYLE,
                              GetWindowLongPtrW(window, GWL_EXSTYLE) | kCardExStyle);
        }
        if (spec.transparent) {
            // A frame extended over the whole client area lets the page's transparent pixels
            // show what lies behind the window.
            const MARGINS everywhere{-1, -1, -1, -1};
            DwmExtendFrameIntoClientArea(window, &everywhere);
        }
        shell.add_window(std::string(spec.label), Win32Native{window, nullptr});
    }
    return {};
}

}  // namespace marlowen
