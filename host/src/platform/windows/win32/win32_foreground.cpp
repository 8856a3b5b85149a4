/*
 * Names the program behind the foreground window, or behind a given process, by the full path of
 * its executable. Only the foreground query marks whether that program is this process.
 */
#include "platform/windows/win32/win32_foreground.hpp"

#include <string_view>

#include "platform/windows/win32/win32_handle.hpp"
#include "platform/windows/win32/win32_text.hpp"

namespace marlowen {

namespace {

// The longest image path we ask for, in UTF-16 units; a longer one fails the query.
constexpr DWORD kImagePathUnits = 512;

}  // namespace

AppIdentity foreground_identity() {
    const HWND window = GetForegroundWindow();
    if (!window) return {};
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    // Zero means no process could be named, and the identity stays empty.
    if (process_id == 0) return {};
    AppIdentity app = process_identity(process_id);
    app.own = process_id == GetCurrentProcessId();
    return app;
}

AppIdentity process_identity(DWORD process_id) {
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process.valid()) return {};
    wchar_t path[kImagePathUnits];
    DWORD size = kImagePathUnits;
    // On success `size` holds the path's length without its terminator, so the view leaves the
    // terminator out.
    if (!QueryFullProcessImageNameW(process.get(), 0, path, &size)) return {};
    return identity_from_executable(narrow(std::wstring_view(path, size)), '\\');
}

}  // namespace marlowen
