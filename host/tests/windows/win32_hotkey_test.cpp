/*
 * Drives the global Alt+Shift+E shortcut with real input: key events are injected through
 * SendInput, and the hotkey reaches the handler only while this thread pumps its messages. The
 * tests check that only one holder can register the combination at a time, that releasing it frees
 * it, that auto-repeat yields a single call, and that the key follows its place on the keyboard.
 */
#include "platform/windows/win32/win32_hotkey.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "win32_message_pump.hpp"

namespace marlowen::testing {
namespace {

// Builds one keyboard event carrying both the virtual key and its scan code under the current
// layout.
INPUT key(WORD virtual_key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtual_key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Sends all events in one call, so they arrive in the given order; the count actually sent is not
// checked.
void send(std::vector<INPUT> inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

TEST(Win32HotkeyTest, TheCombinationIsRegisteredOnceAndFreedAgain) {
    int presses = 0;
    auto first = std::make_unique<Win32Hotkey>();
    ASSERT_TRUE(first->register_shortcut([&presses] { ++presses; }));

    // Another holder of Alt+Shift+E is refused, quietly.
    Win32Hotkey second;
    EXPECT_FALSE(second.register_shortcut([] {}));

    // Destroying the first holder must give the combination up, or the second registration would
    // still be refused.
    first.reset();
    EXPECT_TRUE(second.register_shortcut([] {}));
}

TEST(Win32HotkeyTest, APressReachesTheHandlerOnceHoweverLongItIsHeld) {
    int presses = 0;
    Win32Hotkey hotkey;
    ASSERT_TRUE(hotkey.register_shortcut([&presses] { ++presses; }));
    const auto e = static_cast<WORD>(shortcut_virtual_key());

    // E held down: the keyboard repeats its press.
    send({key(VK_MENU, false), key(VK_SHIFT, false), key(e, false), key(e, false), key(e, false),
          key(e, true), key(VK_SHIFT, true), key(VK_MENU, true)});
    // pump_until returns at the first call; pump_briefly then handles the repeats still queued, so
    // any extra call would show in the count.
    EXPECT_TRUE(pump_until([&] { return presses >= 1; }));
    pump_briefly();
    EXPECT_EQ(presses, 1);

    // Without Shift it is not the shortcut.
    send({key(VK_MENU, false), key(e, false), key(e, true), key(VK_MENU, true)});
    pump_briefly();
    EXPECT_EQ(presses, 1);

    // Shift goes down before Alt here, so the modifiers' order must not matter.
    send({key(VK_SHIFT, false), key(VK_MENU, false), key(e, false), key(e, true),
          key(VK_MENU, true), key(VK_SHIFT, true)});
    EXPECT_TRUE(pump_until([&] { return presses == 2; }));
}

TEST(Win32HotkeyTest, TheKeyIsEsPlaceOnTheKeyboard) {
    // The test runs with a US layout, where that place holds E.
    EXPECT_EQ(shortcut_virtual_key(), static_cast<UINT>('E'));
}

}  // namespace
}  // namespace marlowen::testing
