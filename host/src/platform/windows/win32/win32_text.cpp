/*
 * Converts between the core's UTF-8 and the system's UTF-16. Each direction first asks the
 * conversion call for the length, then fills a buffer of exactly that size.
 */
#include "platform/windows/win32/win32_text.hpp"

#include <windows.h>

#include <climits>

namespace marlowen {

std::wstring widen(std::string_view utf8) {
    // Empty input, or input longer than the int length the call takes, gives an empty string.
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(utf8.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), needed);
    return out;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty() || utf16.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(utf16.size());
    // Passing a null buffer with size 0 makes the call return the number of UTF-8 bytes needed.
    const int needed =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string out(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, out.data(), needed, nullptr, nullptr);
    return out;
}

}  // namespace marlowen
