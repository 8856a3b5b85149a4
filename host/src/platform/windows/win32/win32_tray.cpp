#include "platform/windows/win32/win32_tray.hpp"

#include <shellapi.h>
#include <windowsx.h>

#include <cwchar>
#include <vector>

#include "app/host_core.hpp"
#include "app/identity.hpp"
#include "app/tray_icon_image.hpp"
#include "app/tray_menu.hpp"
#include "platform/windows/win32/win32_text.hpp"

namespace marlowen {
namespace {

// Menu command identifiers are the entries' positions plus one: 0 means "nothing chosen".
UINT command_of(std::size_t index) { return static_cast<UINT>(index + 1); }

HMENU create_menu() {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return nullptr;
    for (std::size_t i = 0; i < kTrayMenu.size(); ++i) {
        const TrayEntry& entry = kTrayMenu[i];
        // No label holds '&', so none gets a keyboard accelerator.
        const BOOL added = entry.id.empty() ? AppendMenuW(menu, MF_SEPARATOR, 0, nullptr)
                                            : AppendMenuW(menu, MF_STRING, command_of(i),
                                                          widen(entry.label).c_str());
        if (!added) {
            DestroyMenu(menu);
            return nullptr;
        }
    }
    return menu;
}

NOTIFYICONDATAW icon_data(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = Win32Tray::kIconId;
    return data;
}

// The small-icon size at the window's scale: 16 pixels at 100 %.
int icon_size(HWND window) {
    const UINT dpi = GetDpiForWindow(window);
    const int size =
        dpi != 0 ? GetSystemMetricsForDpi(SM_CXSMICON, dpi) : GetSystemMetrics(SM_CXSMICON);
    return size > 0 ? size : 16;
}

}  // namespace

TrayCallbacks core_tray_callbacks(HostCore& core) {
    return TrayCallbacks{
        .on_menu = [&core](std::string_view id) { tray_menu_selected(core, id); },
        .on_click = [&core](const Rect& icon) { tray_icon_clicked(core, icon); },
    };
}

HICON create_tray_icon(int size) {
    const IconImage image = draw_tray_icon_image(size);
    if (image.rgba.empty()) return nullptr;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = size;
    header.bV5Height = -size;  // top-down rows, as drawn
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr || bits == nullptr) {
        if (colour != nullptr) DeleteObject(colour);
        return nullptr;
    }
    // Icons take blue, green, red, alpha in memory, not premultiplied.
    auto* out = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        out[i] = image.rgba[i + 2];
        out[i + 1] = image.rgba[i + 1];
        out[i + 2] = image.rgba[i];
        out[i + 3] = image.rgba[i + 3];
    }
    // With an alpha channel the mask is ignored, but an icon must have one; cleared, as a new
    // bitmap's bits are undefined. Its rows are padded to 16 bits.
    const std::vector<std::uint8_t> clear(static_cast<std::size_t>((size + 15) / 16 * 2 * size));
    HBITMAP mask = CreateBitmap(size, size, 1, 1, clear.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
    DeleteObject(colour);
    if (mask != nullptr) DeleteObject(mask);
    return icon;
}

std::expected<std::unique_ptr<Win32Tray>, std::string> Win32Tray::create(TrayCallbacks callbacks) {
    std::unique_ptr<Win32Tray> tray(new Win32Tray(std::move(callbacks)));
    tray->m_taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
    Win32Tray* self = tray.get();
    tray->m_window = Win32HiddenWindow::create(widen(kIdentifier) + L".tray", widen(kProductName),
                                               Win32HiddenWindow::Kind::TopLevel,
                                               [self](UINT message, WPARAM wparam, LPARAM lparam) {
                                                   return self->handle(message, wparam, lparam);
                                               });
    if (!tray->m_window) return std::unexpected(std::string("cannot create the tray's window"));
    // An elevated program would not hear the taskbar of the user's ordinary shell otherwise.
    if (tray->m_taskbar_created != 0) {
        ChangeWindowMessageFilterEx(tray->window(), tray->m_taskbar_created, MSGFLT_ALLOW, nullptr);
    }
    tray->m_menu = create_menu();
    if (tray->m_menu == nullptr) return std::unexpected(std::string("cannot create the tray menu"));
    tray->m_icon = create_tray_icon(icon_size(tray->window()));
    if (tray->m_icon == nullptr) {
        return std::unexpected(std::string("cannot create the tray image"));
    }
    tray->add_icon();
    return tray;
}

Win32Tray::~Win32Tray() {
    if (m_shown) {
        NOTIFYICONDATAW data = icon_data(window());
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
    m_window.reset();
    if (m_menu != nullptr) DestroyMenu(m_menu);
    if (m_icon != nullptr) DestroyIcon(m_icon);
}

bool Win32Tray::add_icon() {
    NOTIFYICONDATAW data = icon_data(window());
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = m_icon;
    const std::wstring tip = widen(kTrayTooltip);
    wcsncpy(data.szTip, tip.c_str(), std::size(data.szTip) - 1);
    m_shown = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    if (m_shown) {
        // Version 4 reports the left button's release and the context menu with the icon's
        // place in wParam.
        data.uVersion = NOTIFYICON_VERSION_4;
        Shell_NotifyIconW(NIM_SETVERSION, &data);
    }
    return m_shown;
}

std::optional<LRESULT> Win32Tray::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kCallbackMessage) {
        if (HIWORD(lparam) == kIconId) {
            icon_event(LOWORD(lparam), GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam));
        }
        return 0;
    }
    if (message == WM_COMMAND && HIWORD(wparam) == 0) {
        const UINT command = LOWORD(wparam);
        if (command >= 1 && command <= kTrayMenu.size() && m_callbacks.on_menu) {
            m_callbacks.on_menu(kTrayMenu[command - 1].id);
        }
        return 0;
    }
    if (m_taskbar_created != 0 && message == m_taskbar_created) {
        // Explorer restarted and forgot every icon; it also restarts when the display's scale
        // changed, so the icon is drawn again at the size it now asks for.
        if (HICON redrawn = create_tray_icon(icon_size(window()))) {
            DestroyIcon(m_icon);
            m_icon = redrawn;
        }
        m_shown = false;
        add_icon();
        return 0;
    }
    return std::nullopt;
}

void Win32Tray::icon_event(UINT event, int x, int y) {
    switch (event) {
        case WM_LBUTTONUP:
            if (m_callbacks.on_click) m_callbacks.on_click(icon_rect(x, y));
            break;
        case WM_CONTEXTMENU:
            show_menu(x, y);
            break;
        default:
            // The press, double clicks, the pointer's moves and the balloon's events.
            break;
    }
}

Rect Win32Tray::icon_rect(int x, int y) const {
    NOTIFYICONIDENTIFIER identifier{};
    identifier.cbSize = sizeof(identifier);
    identifier.hWnd = window();
    identifier.uID = kIconId;
    RECT rect{};
    if (SUCCEEDED(Shell_NotifyIconGetRect(&identifier, &rect)) && rect.right > rect.left &&
        rect.bottom > rect.top) {
        return Rect{static_cast<double>(rect.left), static_cast<double>(rect.top),
                    static_cast<double>(rect.right - rect.left),
                    static_cast<double>(rect.bottom - rect.top)};
    }
    // Without its place the popup opens at the point of the click.
    return Rect{static_cast<double>(x), static_cast<double>(y), 1, 1};
}

void Win32Tray::show_menu(int x, int y) {
    // The menu closes when the user clicks elsewhere only if its owner is in the foreground.
    SetForegroundWindow(window());
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    TrackPopupMenuEx(m_menu, align | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, x, y, window(), nullptr);
    // Lets the menu close properly the next time it opens.
    PostMessageW(window(), WM_NULL, 0, 0);
}

}  // namespace marlowen
