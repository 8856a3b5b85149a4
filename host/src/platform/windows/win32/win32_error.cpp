/*
 * Turns Win32 error codes into readable UTF-8 text. It asks a named module's message table before
 * the system's, US English before any language, and ends with the bare number.
 */
#include "platform/windows/win32/win32_error.hpp"

#include <windows.h>

#include "platform/windows/win32/win32_text.hpp"

namespace marlowen {
namespace {

// The returned text is trimmed of its trailing line break and spaces; an empty result means this
// source has no text in this language.
std::string format_message(DWORD code, HMODULE module, DWORD language) {
    const DWORD source =
        module != nullptr ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM;
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives a pointer to the text.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | source | FORMAT_MESSAGE_IGNORE_INSERTS,
                       module, code, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) return {};
    std::wstring_view message(text, length);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.remove_suffix(1);
    }
    std::string narrowed = narrow(message);
    // The system allocated the buffer, so it is freed here, after narrowing copies it.
    LocalFree(text);
    return narrowed;
}

}  // namespace

std::string win32_error_text(unsigned long code, const wchar_t* module_name) {
    // A module not loaded in this process gives a null handle, and only the system table is asked.
    HMODULE module = module_name != nullptr ? GetModuleHandleW(module_name) : nullptr;
    // English, like every other text of the program; any language when the system has none.
    const DWORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    std::string text;
    // Order of tries: module in English, system in English, module in any language, system in any
    // language; the first nonempty text wins.
    for (const DWORD language : {english, DWORD{0}}) {
        if (text.empty() && module != nullptr) text = format_message(code, module, language);
        if (text.empty()) text = format_message(code, nullptr, language);
    }
    // For example, code 12345 with no text anywhere gives "error 12345".
    if (text.empty()) text = "error " + std::to_string(code);
    return text;
}

}  // namespace marlowen
