#pragma once

#include <windows.h>

#include <functional>

namespace marlowen::testing {

// Dispatches this thread's messages until `done` holds or `timeout_ms` has passed; whether it
// holds at the end.
inline bool pump_until(const std::function<bool()>& done, DWORD timeout_ms = 10000) {
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    while (!done()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now),
                                  QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

// Lets the messages already queued be handled.
inline void pump_briefly() {
    pump_until([] { return false; }, 200);
}

}  // namespace marlowen::testing
