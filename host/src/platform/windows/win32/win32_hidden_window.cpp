#include "platform/windows/win32/win32_hidden_window.hpp"

namespace marlowen {

std::unique_ptr<Win32HiddenWindow> Win32HiddenWindow::create(const std::wstring& class_name,
                                                             const std::wstring& title, Kind kind,
                                                             Handler handler) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &Win32HiddenWindow::procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = class_name.c_str();
    // A second window of the same class in this process finds the class registered already.
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return nullptr;
    }
    std::unique_ptr<Win32HiddenWindow> window(new Win32HiddenWindow(std::move(handler)));
    const HWND parent = kind == Kind::MessageOnly ? HWND_MESSAGE : nullptr;
    // WM_NCCREATE hands the object to the procedure before any other message arrives.
    const HWND created = CreateWindowExW(0, class_name.c_str(), title.c_str(), WS_OVERLAPPED, 0, 0,
                                         0, 0, parent, nullptr, instance, window.get());
    if (created == nullptr) return nullptr;
    window->m_window = created;
    return window;
}

Win32HiddenWindow::~Win32HiddenWindow() {
    if (m_window != nullptr) {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

LRESULT CALLBACK Win32HiddenWindow::procedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32HiddenWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && self->m_handler) {
        // No exception may unwind through the system's dispatch: a handler that throws has
        // simply not answered.
        try {
            if (const auto answer = self->m_handler(message, wparam, lparam)) return *answer;
        } catch (...) {
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace marlowen
