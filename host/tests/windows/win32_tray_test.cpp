/*
 * Tests the notification-area icon by creating a Win32Tray for each test, whose callbacks record
 * the chosen menu identifiers and the click rectangles. The tests drive the tray's window directly
 * with SendMessageW, so every callback has run by the time the call returns. They ask the shell
 * about the icon through NOTIFYICONDATAW, keyed by that window and kIconId. The last test draws
 * the icon on its own and reads its pixels back.
 */
#include "platform/windows/win32/win32_tray.hpp"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/tray_menu.hpp"
#include "platform/windows/win32/win32_text.hpp"
#include "win32_message_pump.hpp"

namespace marlowen::testing {
namespace {

class Win32TrayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto created = Win32Tray::create(TrayCallbacks{
            .on_menu = [this](std::string_view id) { m_chosen.emplace_back(id); },
            .on_click = [this](const Rect& icon) { m_clicks.push_back(icon); },
        });
        // The error text from create is printed when creation fails, and the test stops before
        // m_tray is used.
        ASSERT_TRUE(created.has_value()) << created.error();
        m_tray = std::move(*created);
    }

    // The shell identifies an icon by its window together with its uID, so only these two fields
    // are filled in.
    NOTIFYICONDATAW icon_data() const {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof(data);
        data.hWnd = m_tray->window();
        data.uID = Win32Tray::kIconId;
        return data;
    }
    // lParam carries the event in its low word and the icon id in its high word. wParam carries
    // the anchor point x=300, y=700, which the click test looks for.
    void icon_event(UINT event, UINT icon = Win32Tray::kIconId) {
        SendMessageW(m_tray->window(), Win32Tray::kCallbackMessage, MAKEWPARAM(300, 700),
                     MAKELPARAM(event, icon));
    }

    std::unique_ptr<Win32Tray> m_tray;
    std::vector<std::string> m_chosen;
    std::vector<Rect> m_clicks;
};

TEST_F(Win32TrayTest, TheShellTakesTheIconAndGivesItBack) {
    ASSERT_TRUE(m_tray->shown());
    NOTIFYICONDATAW data = icon_data();
    data.uFlags = NIF_TIP;
    wcscpy(data.szTip, L"Marlowen");
    // NIM_MODIFY succeeds only for an icon the shell already has, so success shows that create
    // added it.
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
    data = icon_data();
    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
}

TEST_F(Win32TrayTest, ARestartedTaskbarGetsTheIconAgain) {
    NOTIFYICONDATAW data = icon_data();
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    // TaskbarCreated is the registered message the shell broadcasts when the taskbar starts again.
    // Receiving it must make the tray add its icon once more, which the delete below confirms.
    SendMessageW(m_tray->window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(m_tray->shown());
    data = icon_data();
    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));  // it was there to delete
}

TEST_F(Win32TrayTest, TheMenuHoldsTheTrayEntriesInOrder) {
    HMENU menu = m_tray->menu();
    // Separators count as items, so the menu must have exactly one item per kTrayMenu entry.
    ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(kTrayMenu.size()));
    for (std::size_t i = 0; i < kTrayMenu.size(); ++i) {
        const auto position = static_cast<UINT>(i);
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
        ASSERT_TRUE(GetMenuItemInfoW(menu, position, TRUE, &info));
        // An entry with an empty id stands for a separator, which has no label and no command to
        // test.
        if (kTrayMenu[i].id.empty()) {
            EXPECT_NE(info.fType & MFT_SEPARATOR, 0u) << i;
            continue;
        }
        wchar_t label[64] = {};
        // Reads at most 63 characters plus the terminator.
        GetMenuStringW(menu, position, label, 64, MF_BYPOSITION);
        EXPECT_EQ(std::wstring(label), widen(kTrayMenu[i].label)) << i;
        // No entry may start disabled or checked.
        EXPECT_EQ(info.fState & (MFS_DISABLED | MFS_CHECKED), 0u) << i;

        // Choosing it reports its identifier.
        m_chosen.clear();
        // A menu choice arrives as WM_COMMAND with the item id in the low word of wParam.
        SendMessageW(m_tray->window(), WM_COMMAND, MAKEWPARAM(info.wID, 0), 0);
        ASSERT_EQ(m_chosen.size(), 1u) << i;
        EXPECT_EQ(m_chosen[0], kTrayMenu[i].id);
    }
    m_chosen.clear();
    // Neither an id one past the menu's size nor id 0 belongs to an entry, so neither may report a
    // choice.
    SendMessageW(m_tray->window(), WM_COMMAND, MAKEWPARAM(kTrayMenu.size() + 1, 0), 0);
    SendMessageW(m_tray->window(), WM_COMMAND, MAKEWPARAM(0, 0), 0);
    EXPECT_TRUE(m_chosen.empty());
}

TEST_F(Win32TrayTest, OnlyTheLeftButtonsReleaseIsAClick) {
    // Presses, double-clicks, the right button, hovering and the shell's popup notice must none of
    // them count as a click.
    const UINT ignored_events[] = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                                   WM_RBUTTONUP,   WM_MOUSEMOVE,     NIN_POPUPOPEN};
    for (UINT ignored : ignored_events) {
        icon_event(ignored);
    }
    icon_event(WM_LBUTTONUP, Win32Tray::kIconId + 1);  // not our icon
    EXPECT_TRUE(m_clicks.empty());

    icon_event(WM_LBUTTONUP);
    ASSERT_EQ(m_clicks.size(), 1u);
    // The icon's own rectangle where the shell can tell it, else the point of the click.
    EXPECT_GT(m_clicks[0].w, 0);
    EXPECT_GT(m_clicks[0].h, 0);
    // A rectangle only 1 wide is accepted only when it sits at the point sent in wParam.
    EXPECT_TRUE(m_clicks[0].w > 1 || (m_clicks[0].x == 300 && m_clicks[0].y == 700));
    EXPECT_TRUE(m_chosen.empty());
}

// Runs inside the menu's own message loop: which menu is open, then closes it.
struct OpenMenu {
    // Static so that the timer callback, a plain function, can store what it found.
    static inline HMENU shown = nullptr;
    static void CALLBACK look(HWND, UINT, UINT_PTR timer, DWORD) {
        // Kills the timer so it fires only once.
        KillTimer(nullptr, timer);
        // The system's class of a popup menu's window.
        if (HWND menu_window = FindWindowW(L"#32768", nullptr)) {
            // MN_GETHMENU asks a menu window for the HMENU it is showing.
            shown = reinterpret_cast<HMENU>(SendMessageW(menu_window, MN_GETHMENU, 0, 0));
        }
        // Closing the menu lets the tray's menu call return, and with it the SendMessageW in the
        // test.
        EndMenu();
    }
};

TEST_F(Win32TrayTest, TheContextMenuOpensAndNoClickIsReported) {
    // A thread timer with no window still fires inside the menu's own message loop, 300 ms after
    // the menu opens.
    SetTimer(nullptr, 0, 300, &OpenMenu::look);
    icon_event(WM_CONTEXTMENU);  // returns once the menu closed
    EXPECT_EQ(OpenMenu::shown, m_tray->menu());
    EXPECT_TRUE(m_clicks.empty());
    EXPECT_TRUE(m_chosen.empty());
}

TEST(Win32TrayIconTest, TheIconCarriesTheDrawingInTheSystemsByteOrder) {
    // Draws the icon at 36 pixels square.
    HICON icon = create_tray_icon(36);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = 36;
    // A negative height asks for rows from the top down, so row 13 is the fourteenth row from the
    // top.
    format.bmiHeader.biHeight = -36;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    // 36 × 36 pixels × 4 bytes = 5184 bytes.
    std::vector<std::uint8_t> bgra(36 * 36 * 4);
    HDC screen = GetDC(nullptr);
    // Returns the number of rows copied, which must be all 36.
    const int rows = GetDIBits(screen, info.hbmColor, 0, 36, bgra.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // GetIconInfo hands over its own colour and mask bitmaps, which the caller has to delete.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    ASSERT_EQ(rows, 36);
    // The hand towards 12 is dark orange: red high, blue low.
    const std::size_t hand = (13 * 36 + 17) * 4;
    // The offset (13 × 36 + 17) × 4 = 1940 is the pixel at row 13, column 17. Bytes come in blue,
    // green, red, alpha order, so +2 is red.
    EXPECT_NEAR(bgra[hand + 2], 184, 4);
    EXPECT_NEAR(bgra[hand + 1], 77, 4);
    EXPECT_NEAR(bgra[hand], 10, 4);
    EXPECT_EQ(bgra[hand + 3], 255);
    // bgra[3] is the alpha byte of the top-left pixel.
    EXPECT_EQ(bgra[3], 0);  // the corner stays transparent
}

}  // namespace
}  // namespace marlowen::testing
